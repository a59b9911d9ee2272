#include "binary_stdio.h"

// Linux streams carry bytes unchanged (no text mode), so switching is a no-op
// and the "previous mode" is always 0.
int set_stdin_binary() { return 0; }
int set_stdout_binary() { return 0; }
int binary_stdin() { return set_stdin_binary(); }
int binary_stdout() { return set_stdout_binary(); }

int binary_stdio()
{
    set_stdin_binary();
    return set_stdout_binary();
}
