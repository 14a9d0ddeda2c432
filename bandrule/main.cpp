/*
 * Passes the command line, bandrule's info and a Bandrule to tool_main.
 */
#include "bandrule.hpp"

int main(int argc, char** argv)
{
    bandrule::Bandrule tool;
    return logfile::tool_main(argc, argv, bandrule::info, tool);
}
