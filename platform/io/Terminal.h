#pragma once

// What the program's standard streams are connected to.
class Terminal {
public:
    // Whether standard error is a terminal, where a progress line may be redrawn in place.
    static bool ErrorIsTerminal();

    Terminal() = delete;
};
