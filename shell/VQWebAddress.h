// The addresses the help commands open (the home page and the support address of the
// registry): http, https and mailto only, through the desktop's address handler. Anything
// else the registry holds (a program, a file, another scheme) is not opened.
#pragma once

#include <string>

// 1 for an http or https address with a host, or a mailto address, without blanks or
// control characters; else 0.
int IsWebAddress(const std::string& address);
// Opens the address when it is one; answers 1 when the handler was started.
int OpenWebAddress(const std::string& address);
