/*
 * Hands the command line and one Bandcut to the shared tool_main.
 */
#include "bandcut.hpp"

int main(int argc, char** argv)
{
    bandcut::Bandcut tool;
    return logfile::tool_main(argc, argv, bandcut::info, tool);
}
