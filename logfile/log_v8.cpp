#include "log_v8.hpp"

#include <algorithm>
#include <string_view>

#include "files.hpp"

namespace logfile {

std::size_t read_header_v8(InputFile& in, LogHeaderV8& header)
{
    return in.read(header);
}

void skip_header_v8(InputFile& in)
{
    in.seek(static_cast<off_t>(header_v8_size));
}

std::size_t read_record_v8(InputFile& in, QsoRecordV8& record)
{
    return in.read(record);
}

void write_header_v8(OutputFile& out, const LogHeaderV8& header)
{
    out.write(header);
}

void write_record_v8(OutputFile& out, const QsoRecordV8& record)
{
    out.write(record);
}

bool is_version8(Bytes header)
{
    constexpr std::string_view mark = "ZQ 8";
    auto at = header.subspan(header_v8::version_text.offset, mark.size());
    return std::equal(at.begin(), at.end(), mark.begin(), mark.end(),
                      [](std::uint8_t b, char c) { return b == static_cast<std::uint8_t>(c); });
}

} // namespace logfile
