#pragma once

#include <functional>
#include <vector>

class QWidget;

// The form an editor frame shows while no entity is picked, kept so that it can be shown again exactly: after a
// delete took the entity the frame showed, nothing of that entity may stay on any page, and the pages must look as
// they did before any row was picked, also where the entity's load changed what the frame's own clearing does not
// touch (a control that only follows another, the tabs a person's type shows, a date the contract rules reset).
//
// Recorded below a root (the frame's page control): for every control its value, whether it is enabled itself (what
// its page or panel decides follows from theirs) and whether it is hidden, and for every tab widget which tabs show;
// the current tab stays where the user left it, and the pages are shown and hidden by their tab widget. Restore puts
// each back without raising the controls' signals, so that no handler of the frame reacts to a form being emptied.
// Controls that hold entities or records the frame owns (selectors, pointer combos, lists of copies) are the frame's to
// empty first (its bindings' Clear and ClearEntity); Restore only empties those that were empty and sets the rest as
// recorded. Controls made after the recording (a club's squad pages) and controls gone since are left alone.
class TBlankForm final {
public:
    // Records what the controls below Root show now.
    explicit TBlankForm(QWidget& Root);

    // Shows the recorded form again.
    void Restore() const;

private:
    void Record(QWidget& Widget);
    void RecordValue(QWidget& Control);

    // Each puts one recorded state back into its control (nothing when the control went).
    std::vector<std::function<void()>> Restores_;
};
