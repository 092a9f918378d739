/*
 * Tells whether standard error reaches a terminal; a pipe or file gives false.
 */
#include "platform/io/Terminal.h"

#include <unistd.h>

bool Terminal::ErrorIsTerminal() {
    return ::isatty(STDERR_FILENO) == 1;
}
