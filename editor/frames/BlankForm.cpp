#include "BlankForm.h"

#include "CustomFloatEdit.h"
#include "IntegerComboBox.h"
#include "PointerComboBox.h"
#include "PyxCustomColorBox.h"
#include "SpinEdit.h"
#include "frameSelectionSearchUnit.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>

#include <utility>

namespace {

// Whether the widgets inside Control are its own parts (a spin box's or combo's edit, a list's scroll bars, a tab
// row's scroll buttons, a selector's edit and button), which the control itself shows and hides as it lays them out.
bool Compound(const QWidget& Control) {
    return qobject_cast<const QAbstractSpinBox*>(&Control) != nullptr ||
           qobject_cast<const QComboBox*>(&Control) != nullptr ||
           qobject_cast<const QAbstractScrollArea*>(&Control) != nullptr ||
           qobject_cast<const QTabBar*>(&Control) != nullptr ||
           qobject_cast<const TframeSelectionSearch*>(&Control) != nullptr;
}

// Whether Widget is a page of a tab widget, or one out of its tab row for now.
bool PageOfTabs(const QWidget& Widget) {
    return qobject_cast<const QStackedWidget*>(Widget.parentWidget()) != nullptr ||
           qobject_cast<const QTabWidget*>(Widget.parentWidget()) != nullptr;
}

// A restore of Control's state by Put, run only while Control exists and with its signals blocked.
template <class TControl, class TPut> std::function<void()> Putting(TControl& Control, TPut Put) {
    return [Control = QPointer<TControl>(&Control), Put = std::move(Put)] {
        if (Control.isNull())
            return;
        const QSignalBlocker Blocker(Control.data());
        Put(*Control);
    };
}

} // namespace

TBlankForm::TBlankForm(QWidget& Root) {
    RecordValue(Root);
    Record(Root);
}

void TBlankForm::Restore() const {
    for (const auto& Put : Restores_)
        Put();
}

void TBlankForm::Record(QWidget& Widget) {
    for (QObject* Child : Widget.children()) {
        auto* Control = qobject_cast<QWidget*>(Child);
        if (Control == nullptr || Control->isWindow())
            continue;
        RecordValue(*Control);
        // The control's own enabled state: what its page or panel decides follows from theirs.
        const bool Enabled = !Control->testAttribute(Qt::WA_ForceDisabled);
        Restores_.push_back(Putting(*Control, [Enabled](QWidget& C) {
            if (C.testAttribute(Qt::WA_ForceDisabled) == Enabled)
                C.setEnabled(Enabled);
        }));
        // A tab widget's pages (and a page out of its tab row, until it is added) are shown and hidden by the tab
        // widget, as the user picks tabs.
        if (!PageOfTabs(*Control)) {
            const bool Hidden = Control->isHidden();
            Restores_.push_back(Putting(*Control, [Hidden](QWidget& C) {
                if (!PageOfTabs(C) && C.isHidden() != Hidden)
                    C.setHidden(Hidden);
            }));
        }
        if (!Compound(*Control))
            Record(*Control);
    }
}

void TBlankForm::RecordValue(QWidget& Control) {
    if (auto* Tabs = qobject_cast<QTabWidget*>(&Control)) {
        for (int I = 0; I < Tabs->count(); ++I) {
            const bool Visible = Tabs->isTabVisible(I);
            Restores_.push_back(Putting(*Tabs, [Page = QPointer<QWidget>(Tabs->widget(I)), Visible](QTabWidget& T) {
                const int Index = T.indexOf(Page.data());
                if (!Page.isNull() && Index >= 0 && T.isTabVisible(Index) != Visible)
                    T.setTabVisible(Index, Visible);
            }));
        }
    } else if (auto* Spin = qobject_cast<TSpinEdit*>(&Control)) {
        Restores_.push_back(Putting(*Spin, [Value = Spin->Value()](TSpinEdit& S) { S.SetValue(Value); }));
    } else if (auto* Float = qobject_cast<TCustomFloatEdit*>(&Control)) {
        Restores_.push_back(Putting(*Float, [Value = Float->Value()](TCustomFloatEdit& F) { F.SetValue(Value); }));
    } else if (auto* Date = qobject_cast<QDateEdit*>(&Control)) {
        Restores_.push_back(Putting(*Date, [Value = Date->date()](QDateEdit& D) { D.setDate(Value); }));
    } else if (auto* Codes = qobject_cast<TIntegerComboBox*>(&Control)) {
        std::vector<std::pair<QString, int32_t>> Items;
        for (int I = 0; I < Codes->count(); ++I)
            Items.emplace_back(Codes->itemText(I), Codes->GetItem(I));
        Restores_.push_back(Putting(*Codes, [Items = std::move(Items), Code = Codes->GetSelected(),
                                             Index = Codes->currentIndex()](TIntegerComboBox& C) {
            bool Same = C.count() == static_cast<int>(Items.size());
            for (int I = 0; Same && I < C.count(); ++I)
                Same = C.itemText(I) == Items[static_cast<std::size_t>(I)].first &&
                       C.GetItem(I) == Items[static_cast<std::size_t>(I)].second;
            if (!Same) {
                C.Clear();
                for (const auto& [Text, ItemCode] : Items)
                    C.Add(Text, ItemCode);
            }
            C.SetSelected(Code);
            // A box that showed no item goes on showing none, even when an item carries its code.
            if (Index < 0)
                C.setCurrentIndex(-1);
        }));
    } else if (auto* Pointers = qobject_cast<TPointerComboBox*>(&Control)) {
        // Its items are entities, which may have gone since: only an empty box is restored.
        if (Pointers->count() == 0 && Pointers->GetSelected() == nullptr)
            Restores_.push_back(Putting(*Pointers, [](TPointerComboBox& P) {
                if (P.count() > 0 || P.GetSelected() != nullptr)
                    P.Clear();
            }));
    } else if (auto* Colour = qobject_cast<TPyxCustomColorBox*>(&Control)) {
        Restores_.push_back(
            Putting(*Colour, [Value = Colour->Selected()](TPyxCustomColorBox& C) { C.SetSelected(Value); }));
    } else if (auto* Selector = qobject_cast<TframeSelectionSearch*>(&Control)) {
        if (Selector->Selected() == nullptr)
            Restores_.push_back(Putting(*Selector, [](TframeSelectionSearch& S) {
                if (S.Selected() != nullptr)
                    S.SetSelected(nullptr);
            }));
    } else if (auto* Button = qobject_cast<QAbstractButton*>(&Control)) {
        if (Button->isCheckable())
            Restores_.push_back(
                Putting(*Button, [Checked = Button->isChecked()](QAbstractButton& B) { B.setChecked(Checked); }));
    } else if (auto* Edit = qobject_cast<QLineEdit*>(&Control)) {
        Restores_.push_back(Putting(*Edit, [Text = Edit->text()](QLineEdit& E) {
            if (E.text() != Text) {
                E.setText(Text);
                E.setCursorPosition(0);
            }
        }));
    } else if (auto* Label = qobject_cast<QLabel*>(&Control)) {
        if (Label->pixmap().isNull())
            Restores_.push_back(Putting(*Label, [Text = Label->text()](QLabel& L) {
                if (L.text() != Text)
                    L.setText(Text);
            }));
    }
}
