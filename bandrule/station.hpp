// The two stations of a log, as the checks and the picture tell them
// apart. Internal to bandrule.
#pragma once

namespace bandrule {

enum class Station { run, other };

} // namespace bandrule
