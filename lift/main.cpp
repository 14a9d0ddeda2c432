#include "lift.hpp"
#include "tool_main.hpp"

int main(int argc, char** argv)
{
    static constexpr logfile::ToolInfo info{
        "lift",
        "Usage: lift LOG\n"
        "Convert the version 7 log LOG.bin into a version 8 log in place.\n"
        "The version 7 log is kept as LOG.old.\n",
        "LIFT Version 1.0\n",
    };
    return logfile::tool_main(argc, argv, info, lift::run);
}
