/*
 * Hands the command line to tool_main and returns its status.
 */
#include "lift.hpp"

int main(int argc, char** argv)
{
    lift::Lift tool;
    return logfile::tool_main(argc, argv, lift::info, tool);
}
