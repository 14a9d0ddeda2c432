/*
 * Hands the command line to one Sink and returns the status.
 */
#include "sink.hpp"

int main(int argc, char** argv)
{
    sink::Sink tool;
    return logfile::tool_main(argc, argv, sink::info, tool);
}
