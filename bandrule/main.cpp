#include "bandrule.hpp"
#include "tool_main.hpp"

int main(int argc, char** argv)
{
    static constexpr logfile::ToolInfo info{
        "bandrule",
        "Usage: bandrule LOG\n"
        "List the band changes of both stations of the log LOG.BIN and report every one\n"
        "that comes sooner than 600 seconds after the band period before it.\n"
        "The same lines go to LOG.TMR.\n",
        "BANDRULE Version 1.0\n",
    };
    return logfile::tool_main(argc, argv, info, bandrule::run);
}
