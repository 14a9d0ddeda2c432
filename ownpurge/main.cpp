#include "ownpurge.hpp"
#include "tool_main.hpp"

int main(int argc, char** argv)
{
    static constexpr logfile::ToolInfo info{
        "ownpurge",
        "Usage: ownpurge LOG\n"
        "Remove from the log LOG.BIN every QSO whose call is the station's own call.\n"
        "The log is replaced; the previous one is kept as LOG.OLD.\n",
        "OWNPURGE Version 1.0\n",
    };
    return logfile::tool_main(argc, argv, info, ownpurge::run);
}
