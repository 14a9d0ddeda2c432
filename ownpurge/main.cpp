/*
 * Hands an Ownpurge and its info to tool_main, returning its result.
 */
#include "ownpurge.hpp"

int main(int argc, char** argv)
{
    ownpurge::Ownpurge tool;
    return logfile::tool_main(argc, argv, ownpurge::info, tool);
}
