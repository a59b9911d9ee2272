#include "binary_stdio.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

// The C run time's set-mode call with its binary flag (0x8000); it returns
// the previous mode, or -1 on failure.
int set_stdin_binary() { return _setmode(0, _O_BINARY); }
int set_stdout_binary() { return _setmode(1, _O_BINARY); }
#else
// Linux streams carry bytes unchanged (no text mode), so switching is a no-op
// and the "previous mode" is always 0.
int set_stdin_binary() { return 0; }
int set_stdout_binary() { return 0; }
#endif

int binary_stdin() { return set_stdin_binary(); }
int binary_stdout() { return set_stdout_binary(); }

int binary_stdio()
{
    set_stdin_binary();
    return set_stdout_binary();
}
