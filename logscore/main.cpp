/*
 * Hands the command line to tool_main, with one Logscore that lives until the run ends.
 */
#include "logscore.hpp"

int main(int argc, char** argv)
{
    logscore::Logscore tool;
    return logfile::tool_main(argc, argv, logscore::info, tool);
}
