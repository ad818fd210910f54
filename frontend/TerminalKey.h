#pragma once
// One key typed in the terminal, as the front end decodes it.

struct TerminalKey {
    enum class Kind { kCharacter, kEnter, kBackspace, kEscape, kUp, kDown, kCallout, kScreenshot, kQuit };
    Kind kind = Kind::kCharacter;
    char character = 0;  // kCharacter
    bool held = false;   // kCharacter, kEnter and kBackspace: Alt, or the hold prefix
    bool operator==(const TerminalKey&) const = default;
};
