// What a routine under test prints on standard error.
#pragma once

#include <cstdio>
#include <string>
#include <unistd.h>

// Standard error written while f runs.
template <typename F>
std::string capture_stderr(F f)
{
    std::fflush(stderr);
    std::FILE* tmp = std::tmpfile();
    const int saved = dup(fileno(stderr));
    dup2(fileno(tmp), fileno(stderr));
    f();
    std::fflush(stderr);
    dup2(saved, fileno(stderr));
    close(saved);
    std::string text;
    std::rewind(tmp);
    for (int ch; (ch = std::fgetc(tmp)) != EOF;)
        text.push_back(static_cast<char>(ch));
    std::fclose(tmp);
    return text;
}
