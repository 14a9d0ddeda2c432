#include "bandcut.hpp"
#include "tool_main.hpp"

int main(int argc, char** argv)
{
    static constexpr logfile::ToolInfo info{
        "bandcut",
        "Usage: bandcut\n"
        "Ask for the name of a log and split it into the band logs 160.bin, 80.bin,\n"
        "40.bin, 20.bin, 15.bin and 10.bin in the current directory.\n"
        "The log itself is not changed.\n",
        "BANDCUT Version 1.0\n",
    };
    return logfile::tool_main(argc, argv, info, bandcut::run);
}
