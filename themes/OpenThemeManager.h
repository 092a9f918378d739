#pragma once

#include "core/Singleton.h"

// The tool-unlock progress of the win panel. The panel itself arrives with the win screen;
// until then StartEndUI only records that the win screen asked for it.
class OpenThemeManager : public Component {
public:
    static Ref<OpenThemeManager> Instance() { return FindInstance(_instance); }

    void StartEndUI();
    int startEndUICount() const { return startEndUICount_; }

private:
    static inline Ref<OpenThemeManager> _instance;
    int startEndUICount_ = 0;
};
