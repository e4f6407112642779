#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

class QWidget;
class TPyxEditorFrame;

namespace eh {

// What a form shows, control by control, for telling whether it shows again exactly what it showed before: every
// widget below a root, keyed by the object names on its way from the root ("tsGeneral/dtpDateOfBirth"; an unnamed
// widget by its class and place among its siblings), with the text it shows (an edit's or spin box's text, a combo's
// current item and items, a check box's state, a label's text, a list's or tree's rows, a tab widget's tabs and which
// are shown, a kit preview's colours), whether it is hidden, and whether it is enabled as far as the root decides
// (isEnabledTo: a control disabled by its page control being disabled still counts as enabled). The parts of a
// compound control (a spin box's or combo's edit, a list's scroll bars) are its own.
class TFormRecord final {
public:
    // The widgets below Root.
    static TFormRecord Of(const QWidget& Root);
    // An editor frame's form: its pages (the list panel is left out: it lists what the user searched), whether the
    // page control and Confirm/Cancel are enabled.
    static TFormRecord OfEditor(const TPyxEditorFrame& Frame);

    // The record without the controls named Names (the last name of their path: "seU21Apps", "pcStaff[&History]").
    TFormRecord Without(const QStringList& Names) const;
    // The controls that differ from Other, one "name: this -> other" per line (a control only one has shows "-").
    QString DifferenceTo(const TFormRecord& Other) const;
    const QMap<QString, QString>& Controls() const { return Controls_; }

private:
    QMap<QString, QString> Controls_;
};

} // namespace eh
