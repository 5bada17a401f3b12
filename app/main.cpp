/*
 * Enters the program and returns the startup code's exit status.
 */
#include "app/wemstartup.h"

int main(int argc, char *argv[])
{
    return WemStartup::run(argc, argv);
}
