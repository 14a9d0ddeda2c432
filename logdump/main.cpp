/*
 * Runs one Logdump through the shared tool_main, whose result is the exit status.
 */
#include "logdump.hpp"

int main(int argc, char** argv)
{
    logdump::Logdump tool;
    return logfile::tool_main(argc, argv, logdump::info, tool);
}
