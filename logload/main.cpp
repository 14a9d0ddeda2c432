/*
 * Hands a Logload and its info to tool_main, returning its result.
 */
#include "logload.hpp"

int main(int argc, char** argv)
{
    logload::Logload tool;
    return logfile::tool_main(argc, argv, logload::info, tool);
}
