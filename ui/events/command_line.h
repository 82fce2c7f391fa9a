// The documents named on the command line, handed to the application.
#pragma once

#include <string>
#include <vector>

namespace tolvar {

// The words of a command line: separated by blanks, a word in double quotes
// (as the shell writes a path holding blanks) taken whole without them;
// each word at most 511 characters.
std::vector<std::string> command_line_words(const char* command_line);

// Sends open-folder or open-file to Appl for each word naming a folder or a
// file, or start-appl when none did; nothing when Appl is nil.
void open_command_line_documents(const char* command_line);

}  // namespace tolvar
