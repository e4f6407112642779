#include "FormRecord.h"

#include "KitPreview.h"
#include "PyxEditorFrame.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>

namespace eh {

namespace {

// The rows of a model below Parent, each its columns' texts, a row's own rows in brackets after it.
QString Rows(const QAbstractItemModel& Model, const QModelIndex& Parent = {}) {
    QStringList Lines;
    for (int Row = 0; Row < Model.rowCount(Parent); ++Row) {
        QStringList Cells;
        for (int Column = 0; Column < Model.columnCount(Parent); ++Column)
            Cells.push_back(Model.index(Row, Column, Parent).data().toString());
        QString Line = Cells.join('\t');
        const QModelIndex First = Model.index(Row, 0, Parent);
        if (Model.hasChildren(First))
            Line += " [" + Rows(Model, First) + "]";
        Lines.push_back(Line);
    }
    return Lines.join(" | ");
}

// What Control shows of its own; empty for a widget that shows no value (a panel, a plain button).
QString Shown(const QWidget& Control) {
    if (const auto* Kit = qobject_cast<const TKitPreview*>(&Control))
        return Kit->FillColor().name() + " " + Kit->PenColor().name() + " " + Kit->NumberColor().name();
    if (const auto* Combo = qobject_cast<const QComboBox*>(&Control)) {
        QStringList Items;
        for (int I = 0; I < Combo->count(); ++I)
            Items.push_back(Combo->itemText(I));
        return QString("#%1 '%2' of [%3]").arg(Combo->currentIndex()).arg(Combo->currentText(), Items.join(", "));
    }
    if (const auto* Spin = qobject_cast<const QAbstractSpinBox*>(&Control))
        return "'" + Spin->text() + "'";
    if (const auto* Edit = qobject_cast<const QLineEdit*>(&Control))
        return "'" + Edit->text() + "'";
    if (const auto* Button = qobject_cast<const QAbstractButton*>(&Control))
        return Button->isCheckable() ? (Button->isChecked() ? "checked" : "unchecked") : QString();
    if (const auto* Label = qobject_cast<const QLabel*>(&Control))
        return "'" + Label->text() + "'";
    if (const auto* View = qobject_cast<const QAbstractItemView*>(&Control))
        return View->model() != nullptr ? "rows " + Rows(*View->model()) : QString();
    return {};
}

// A tab widget's tabs, each a control of its own ("pcStaff[&Referee]"), shown or not; which is current is the user's.
void Tabs(const QWidget& Control, const QString& Key, QMap<QString, QString>& Controls) {
    if (const auto* Tabs = qobject_cast<const QTabWidget*>(&Control))
        for (int I = 0; I < Tabs->count(); ++I)
            Controls.insert(Key + "[" + Tabs->tabText(I) + "]", QString(Tabs->isTabVisible(I) ? "shown" : "hidden") +
                                                                    (Tabs->isTabEnabled(I) ? "" : " disabled"));
}

// Widgets that are parts of the control above them: what they show is that control's.
bool PartOfControl(const QWidget& Widget) {
    const QWidget* Parent = Widget.parentWidget();
    for (const QWidget* Above = Parent; Above != nullptr; Above = Above->parentWidget())
        if (qobject_cast<const QAbstractSpinBox*>(Above) != nullptr ||
            qobject_cast<const QComboBox*>(Above) != nullptr ||
            qobject_cast<const QAbstractItemView*>(Above) != nullptr)
            return true;
    return qobject_cast<const QTabBar*>(&Widget) != nullptr || qobject_cast<const QScrollBar*>(&Widget) != nullptr;
}

void Walk(const QWidget& Root, const QWidget& Widget, const QString& Path, QMap<QString, QString>& Controls) {
    QMap<QString, int> Unnamed;
    for (QObject* Child : Widget.children()) {
        auto* Control = qobject_cast<QWidget*>(Child);
        if (Control == nullptr || Control->isWindow() || PartOfControl(*Control))
            continue;
        QString Name = Control->objectName();
        if (Name.isEmpty()) {
            const QString Class = Control->metaObject()->className();
            Name = Class + "#" + QString::number(Unnamed[Class]++);
        }
        // Qt's own parts of a tab widget or scroll area add nothing to a control's name.
        const QString ControlPath = Name.startsWith("qt_") ? Path : Path + "/" + Name;
        QString Line = Shown(*Control);
        // A page of a tab widget is hidden while another page is current, the user's choice (which tabs show is
        // recorded with the tab widget).
        if (Control->isHidden() && qobject_cast<const QStackedWidget*>(&Widget) == nullptr &&
            qobject_cast<const QTabWidget*>(&Widget) == nullptr)
            Line += " hidden";
        if (!Control->isEnabledTo(&Root))
            Line += " disabled";
        QString Key = ControlPath;
        for (int I = 2; Controls.contains(Key); ++I)
            Key = ControlPath + "~" + QString::number(I);
        Controls.insert(Key, Line);
        Tabs(*Control, Key, Controls);
        Walk(Root, *Control, ControlPath, Controls);
    }
}

} // namespace

TFormRecord TFormRecord::Of(const QWidget& Root) {
    TFormRecord Record;
    Record.Controls_.insert(Root.objectName(), Shown(Root));
    Tabs(Root, Root.objectName(), Record.Controls_);
    Walk(Root, Root, Root.objectName(), Record.Controls_);
    return Record;
}

TFormRecord TFormRecord::OfEditor(const TPyxEditorFrame& Frame) {
    TFormRecord Record = Of(*Frame.Pages());
    QString& Pages = Record.Controls_[Frame.Pages()->objectName()];
    Pages += Frame.Pages()->isEnabled() ? "" : " disabled";
    for (const QPushButton* Button : {Frame.ConfirmButton(), Frame.CancelButton()})
        Record.Controls_.insert(Button->objectName(), Button->isEnabled() ? "enabled" : "disabled");
    return Record;
}

TFormRecord TFormRecord::Without(const QStringList& Names) const {
    TFormRecord Record = *this;
    Record.Controls_.removeIf([&Names](const auto& Control) { return Names.contains(Control.key().section('/', -1)); });
    return Record;
}

QString TFormRecord::DifferenceTo(const TFormRecord& Other) const {
    QStringList Lines;
    QMap<QString, QString> Both = Controls_;
    Both.insert(Other.Controls_);
    for (auto It = Both.cbegin(); It != Both.cend(); ++It) {
        const QString Mine = Controls_.value(It.key(), "-");
        const QString Theirs = Other.Controls_.value(It.key(), "-");
        if (!Controls_.contains(It.key()) || !Other.Controls_.contains(It.key()) || Mine != Theirs)
            Lines.push_back(It.key() + ": " + Mine + " -> " + Theirs);
    }
    return Lines.join('\n');
}

} // namespace eh
