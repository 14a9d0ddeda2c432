#include "sink.hpp"
#include "tool_main.hpp"

int main(int argc, char** argv)
{
    static constexpr logfile::ToolInfo info{
        "sink",
        "Usage: sink LOG\n"
        "Convert the version 8 log LOG.bin into a version 7 log in place.\n"
        "The version 8 log is kept as LOG.old.\n",
        "SINK Version 1.01\n",
    };
    return logfile::tool_main(argc, argv, info, sink::run);
}
