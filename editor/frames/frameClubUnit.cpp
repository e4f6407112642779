#include "frameClubUnit.h"

#include "GoneEntities.h"
#include "PointerListBox.h"
#include "PyxDatabase.h"
#include "PyxListModel.h"
#include "PyxListView.h"
#include "PyxMessages.h"
#include "PyxNation.h"
#include "PyxNavigator.h"
#include "PyxPerson.h"
#include "PyxSearch.h"
#include "PyxTeam.h"
#include "frameClubPreferencesUnit.h"
#include "frameKitColorUnit.h"
#include "frameSquadUnit.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Shown by AddSquad when the club already has MaxTeams teams; the club is left as it was.
const QString TooManyTeamsMessage =
    "A club can have at most 255 squads: the club's record counts its teams in one byte.";
// Shown when the database's AddSquad gives nil for the current club.
const QString NoFirstTeamMessage =
    "A squad can be added only to a club with a first team: this club record stands for another club's squad or a "
    "national team.";
// DeleteSquad shows this for team 0 only while the club has other teams.
const QString FirstTeamMessage =
    "The first team of a club cannot be deleted while the club has other squads: it shares the club's UniqueID.";
// %1 is the display name of the team that TeamStoodFor gives for the current club.
const QString CompanionMessage =
    "This club record stands for the team %1, which shares its UniqueID, and cannot be deleted on its own: it goes "
    "with that team when the squad is deleted from its club.";

// One spin edit on the Finances page: its caption, object name and range, and the member through
// which the building loop stores the new control in the frame.
struct TSpinRow {
    const char* Caption;
    const char* Name;
    int32_t Min, Max;
    TSpinEdit* TframeClub::*Control;
};

} // namespace

// The tabs are added in page order; the Squads tab is created last, so ShowSquadsTab's addTab
// always puts it after Preferences.
TframeClub::TframeClub(TPyxNavigator& Navigator, QWidget* Parent)
    : TPyxFrame(Navigator, {"frameClub", "Club", " Clubs Found"}, Parent) {
    BuildGeneralPage();
    BuildFinancesPage();

    // Colours and Preferences host sub-frames rather than bound pages, so LoadEntity, SaveEntity
    // and ClearEntity drive them by hand.
    auto* Colours = new QWidget(Pages());
    Colours->setObjectName("tsColours");
    frameKitColor = new TframeKitColor(Colours);
    auto* ColoursLayout = new QVBoxLayout(Colours);
    ColoursLayout->addWidget(frameKitColor);
    Pages()->addTab(Colours, "&Colours");

    BuildBoardPage();

    auto* Preferences = new QWidget(Pages());
    Preferences->setObjectName("tsPreferences");
    frameClubPreferences = new TframeClubPreferences(Navigator, Preferences);
    auto* PreferencesLayout = new QVBoxLayout(Preferences);
    PreferencesLayout->addWidget(frameClubPreferences);
    Pages()->addTab(Preferences, "&Preferences");

    // The page is parented to the page control but becomes a tab only through ShowSquadsTab.
    tsSquads = new QWidget(Pages());
    tsSquads->setObjectName("tsSquads");
    pcSquads = new QTabWidget(tsSquads);
    pcSquads->setObjectName("pcSquads");
    auto* SquadsLayout = new QVBoxLayout(tsSquads);
    SquadsLayout->setContentsMargins(2, 2, 2, 2);
    SquadsLayout->addWidget(pcSquads);
    // Out of the tab row the page is a plain child of the page control, which would show it over its tabs.
    tsSquads->hide();
    ShowSquadsTab(false);

    popmClubs = new QMenu(this);
    popmClubs->setObjectName("popmClubs");
    mnuiAddClub = popmClubs->addAction("Add Club");
    mnuiAddClub->setObjectName("mnuiAddClub");
    mnuiDeleteClub = popmClubs->addAction("Delete Club");
    mnuiDeleteClub->setObjectName("mnuiDeleteClub");
    mnuiAddSquad = popmClubs->addAction("Add Squad");
    mnuiAddSquad->setObjectName("mnuiAddSquad");
    mnuiDeleteLastSquad = popmClubs->addAction("Delete Last Squad");
    mnuiDeleteLastSquad->setObjectName("mnuiDeleteLastSquad");
    // Every command checks again what enabled it: a shortcut or a test may trigger it with the popup closed.
    connect(mnuiAddClub, &QAction::triggered, this, [this] {
        UpdatePopupItems();
        if (mnuiAddClub->isEnabled())
            AddClub();
    });
    connect(mnuiDeleteClub, &QAction::triggered, this, [this] {
        UpdatePopupItems();
        if (mnuiDeleteClub->isEnabled())
            DeleteClub();
    });
    connect(mnuiAddSquad, &QAction::triggered, this, [this] {
        UpdatePopupItems();
        if (mnuiAddSquad->isEnabled())
            AddSquad();
    });
    // Delete Last Squad goes through mnuiDeleteLastSquadClick, which makes the same check before
    // it acts.
    connect(mnuiDeleteLastSquad, &QAction::triggered, this, &TframeClub::mnuiDeleteLastSquadClick);
    // The enabled state is worked out again each time the popup opens, since focus and Current may
    // have changed.
    connect(popmClubs, &QMenu::aboutToShow, this, &TframeClub::UpdatePopupItems);
    List()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(List(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& At) { popmClubs->popup(List()->mapToGlobal(At)); });
    // With no database attached Search() is nil, so every item starts disabled.
    UpdatePopupItems();
}

TframeClub::~TframeClub() {
    FreeSquadPages();
}

// Each name gets a read-only edit and an edit button bound by a TNameBinding; the table supplies
// the club member and the per-language member of each name.
void TframeClub::BuildGeneralPage() {
    TFramePage* Page = AddPage("tsGeneral", "&General", "General:", "lblGeneral");
    struct TName {
        const char* Caption;
        const char* Edit;
        const char* Button;
        const char* Title;
        std::u16string TPyxClubTexts::*Texts;
        std::u16string TPyxClub::*Own;
        QLineEdit* TframeClub::*Control;
    };
    // Name and ShortName belong to the team container; TPyxClub's own members name them here.
    static const TName Names[] = {
        {"Club Name:", "edClubName", "btnClubName", "Edit Club Name", &TPyxClubTexts::Name, &TPyxClub::Name,
         &TframeClub::edClubName},
        {"Short Club Name:", "edShortClubName", "btnShortClubName", "Edit Short Club Name", &TPyxClubTexts::ShortName,
         &TPyxClub::ShortName, &TframeClub::edShortClubName},
        {"Nickname 1:", "edNickname1", "btnNickname1", "Edit Nickame 1", &TPyxClubTexts::Nickname1,
         &TPyxClub::Nickname1, &TframeClub::edNickname1},
        {"Nickname 2:", "edNickname2", "btnNickname2", "Edit Nickame 2", &TPyxClubTexts::Nickname2,
         &TPyxClub::Nickname2, &TframeClub::edNickname2},
    };
    for (const TName& Name : Names) {
        QLineEdit* Edit = PyxControls::ReadOnlyEdit(Page, Name.Edit);
        QToolButton* Button = PyxGlyphs::MakeButton(Page, Name.Button, PyxGlyphs::EditButton());
        Page->AddRow(Name.Caption, Edit, Button);
        this->*Name.Control = Edit;
        // TextOf picks the string to edit for a language: Lang -1 gives &Club.Name, and Lang 2
        // gives that language's text when Club.Lang(2) exists and nullptr when it does not.
        auto TextOf = [Texts = Name.Texts, Own = Name.Own](TPyxObject& E, int Lang) -> std::u16string* {
            auto& Club = static_cast<TPyxClub&>(E);
            if (Lang < 0)
                return &(Club.*Own);
            TPyxClubLang* Language = Club.Lang(Lang);
            return Language != nullptr ? &(static_cast<TPyxClubTexts&>(*Language).*Texts) : nullptr;
        };
        auto Binding = std::make_unique<TNameBinding>(Edit, Button, Name.Title, std::move(TextOf),
                                                      [this] { return AllLanguages(); });
        // SaveEntity asks these pointers whether a name changed; AddNameBinding takes ownership of
        // the binding itself.
        NameBindings_.push_back(Binding.get());
        AddNameBinding(std::move(Binding));
    }
    // The selector lists nothing until Attached points it at the database's nations.
    ssNation = PyxControls::Selector(Page, "ssNation", "Find Nation", "Nation is unspecified", "<unspecified>");
    Page->AddRow("Nation:", ssNation, MakeLinkButton("btnNationLink", [this] { return ssNation->Selected(); }));
    // The selector is loaded from the club's Nation and saved through SetNation.
    BindSelector(
        ssNation, [this](TPyxClub& C) { ssNation->SetSelected(C.Nation); },
        [](TPyxClub& C, TPyxObject* const& Nation) { C.SetNation(static_cast<TPyxNation*>(Nation)); });
    // PrepareLoad fills this combo before the bindings load, so the binding finds the club's
    // captain among the items.
    cmbClubCaptain = PyxControls::PointerCombo(Page, "cmbClubCaptain");
    Page->AddRow("Club Captain:", cmbClubCaptain,
                 MakeLinkButton("btnClubCaptainLink", [this] { return cmbClubCaptain->GetSelected(); }));
    BindCombo(cmbClubCaptain, &TPyxClub::Captain);
    // The Picture ID shows the club's UniqueID; LoadEntity sets it and nothing saves it.
    edPictureID = PyxControls::ReadOnlyEdit(Page, "edPictureID");
    Page->AddRow("Picture ID:", edPictureID);
}

void TframeClub::BuildFinancesPage() {
    TFramePage* Page = AddPage("tsFinances", "&Finances", "Finances:", "lblFinances");
    seBalance = PyxControls::SpinEdit(Page, "seBalance", -200000000, 200000000);
    Page->AddRow("Balance:", seBalance);
    BindSpin(seBalance, &TPyxClub::Balance);
    cmbProfessionalStatus = PyxControls::IntegerCombo(
        Page, "cmbProfessionalStatus", {{"Professional", 1}, {"Semi Professional", 2}, {"Amateur", 3}}, false);
    Page->AddRow("Professional Status:", cmbProfessionalStatus);
    BindCombo(cmbProfessionalStatus, &TPyxClub::ProfessionalStatus);
    cbPublicLimitedCompany = PyxControls::CheckBox(Page, "cbPublicLimitedCompany");
    Page->AddRow("Public Limited Company:", cbPublicLimitedCompany);
    BindCheck(cbPublicLimitedCompany, &TPyxClub::PublicLimitedCompany);
    // The bindings follow the loop because they need the controls that the loop stores in the
    // fields; bound earlier, those fields would still be unset.
    const TSpinRow Spins[] = {
        {"Minimum Attendance:", "seMinimumAttendance", 0, 200000, &TframeClub::seMinimumAttendance},
        {"Average Attendance:", "seAverageAttendance", 0, 200000, &TframeClub::seAverageAttendance},
        {"Maximum Attendance:", "seMaximumAttendance", 0, 200000, &TframeClub::seMaximumAttendance},
        {"Training Facilities:", "seTraining", 0, 20, &TframeClub::seTraining},
        {"Youth Academy:", "seYouthAcademy", 0, 20, &TframeClub::seYouthAcademy},
        {"Youth Setup:", "seYouthSetup", 0, 20, &TframeClub::seYouthSetup},
    };
    for (const TSpinRow& Row : Spins) {
        TSpinEdit* Spin = PyxControls::SpinEdit(Page, Row.Name, Row.Min, Row.Max);
        this->*Row.Control = Spin;
        Page->AddRow(Row.Caption, Spin);
    }
    BindSpin(seMinimumAttendance, &TPyxClub::MinimumAttendance);
    BindSpin(seAverageAttendance, &TPyxClub::AverageAttendance);
    BindSpin(seMaximumAttendance, &TPyxClub::MaximumAttendance);
    BindSpin(seTraining, &TPyxClub::Training);
    BindSpin(seYouthAcademy, &TPyxClub::YouthAcademy);
    BindSpin(seYouthSetup, &TPyxClub::YouthSetup);
}

// The board controls only show people: FillBoard fills them on load and on RefreshChoices, and a
// double-click opens the person.
void TframeClub::BuildBoardPage() {
    // The page has no heading of its own: its one line of text is the hint below the lists.
    TFramePage* Page = AddPage("tsBoardScouts", "&Board && Scouts");
    edChairman = PyxControls::ReadOnlyEdit(Page, "edChairman");
    Page->AddRow("Chairman:", edChairman);
    // The double-click on the chairman is caught in eventFilter.
    edChairman->installEventFilter(this);
    lboxBoardMembers = new TPointerListBox(Page);
    lboxBoardMembers->setObjectName("lboxBoardMembers");
    lboxBoardMembers->SetSorted(true);
    Page->AddRow("Board Members:", lboxBoardMembers)->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lboxScouts = new TPointerListBox(Page);
    lboxScouts->setObjectName("lboxScouts");
    lboxScouts->SetSorted(true);
    Page->AddRow("Scouts:", lboxScouts)->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The hint is made with AddHeading and then set to a plain font.
    QLabel* Hint = Page->AddHeading("Doubleclick name, to see staff info.", "lblBoardHint");
    QFont Plain = Hint->font();
    Plain.setBold(false);
    Hint->setFont(Plain);
    // List is captured by value, so each lambda opens the person selected in its own list box.
    for (TPointerListBox* List : {lboxBoardMembers, lboxScouts})
        connect(List, &QListWidget::itemDoubleClicked, this, [this, List] {
            // Nothing happens when no row of the list is selected.
            if (TPyxPerson* Person = List->GetSelected<TPyxPerson>())
                Navigator().ShowPerson(Person);
        });
}

TPyxObjects& TframeClub::Collection(TPyxDatabase& Database) const {
    return Database.Clubs;
}

// Runs when a database is attached, before any club is loaded from it.
void TframeClub::Attached(TPyxDatabase& Database) {
    // Keys of squads added to the database that was attached before mean nothing in this one.
    NewSquads_.clear();
    // The nation selector searches this database's nations from now on.
    ssNation->List = &Database.Nations;
    frameClubPreferences->SetDatabase(&Database);
    UpdatePopupItems();
}

void TframeClub::PrepareLoad(TPyxObject& Entity) {
    FillCaptains(static_cast<TPyxClub&>(Entity));
}

// Item 0 is "<Not Specified>" with nil; after it come the players of each of the club's teams in
// team order, skipping empty slots.
void TframeClub::FillCaptains(const TPyxClub& Club) {
    cmbClubCaptain->Clear();
    cmbClubCaptain->Add("<Not Specified>", nullptr);
    for (TPyxTeam* Team : Club.Teams.Data())
        if (Team != nullptr)
            for (TPyxPerson* Player : Team->Players.Data())
                if (Player != nullptr)
                    cmbClubCaptain->Add(TPyxListModel::DisplayName(*Player), Player);
}

// Runs after the bindings have loaded the names, nation, captain and finances.
void TframeClub::LoadEntity(TPyxObject& Entity) {
    auto& Club = static_cast<TPyxClub&>(Entity);
    edPictureID->setText(QString::number(Club.UniqueID));
    frameKitColor->LoadKits(&Club.Kits);
    FillBoard(Club);
    frameClubPreferences->LoadRelationships(&Club.Relationships);
    // Every squad page is rebuilt for the club, so squad edits that were not confirmed are lost.
    BuildSquadPages(&Club);
    UpdatePopupItems();
}

void TframeClub::FillBoard(const TPyxClub& Club) {
    edChairman->setText(Club.Chairman != nullptr ? TPyxListModel::DisplayName(*Club.Chairman) : QString());
    for (auto [List, People] : {std::pair{lboxBoardMembers, &Club.BoardMembers}, std::pair{lboxScouts, &Club.Scouts}}) {
        List->Clear();
        for (TPyxPerson* Person : People->Data())
            if (Person != nullptr)
                List->Add(TPyxListModel::DisplayName(*Person), Person);
    }
}

// Runs while the club shown still exists, before the bindings drop their references.
void TframeClub::PurgeEntity(const TGoneEntities& Gone) {
    frameClubPreferences->Purge(Gone);
    // A page whose team went goes with it; the others keep what the user typed.
    for (int I = SquadCount() - 1; I >= 0; --I)
        if (Gone.Has(Squad(I)->Team()))
            RemoveSquadPage(I);
    // The pages that stay drop their references to the entities that went.
    for (TframeSquad* Squad : Squads_)
        Squad->Purge(Gone);
}

// Example: a captain who has left the club's teams is no longer among the refilled players but
// stays selected, because SetSelected gets back the pointer read before the refill.
void TframeClub::RefreshChoices() {
    TPyxClub& Club = *Current();
    // The captain stays what it shows, listed or not; the other players are those of the club's teams now.
    TPyxObject* Captain = cmbClubCaptain->GetSelected();
    FillCaptains(Club);
    cmbClubCaptain->SetSelected(Captain);
    FillBoard(Club);
    RefreshSquads();
}

// Runs after the bindings have written the club's fields.
void TframeClub::SaveEntity(TPyxObject& Entity) {
    auto& Club = static_cast<TPyxClub&>(Entity);
    // The bindings have written the names; they still tell whether the user changed them.
    bool NamesChanged = false;
    // The || stops asking once a name is known to have changed.
    for (const TNameBinding* Name : NameBindings_)
        NamesChanged = NamesChanged || Name->Changed();
    frameKitColor->SaveKits();
    frameClubPreferences->SaveRelationships();
    // What names the companions follow must be read before the pages write the squad types.
    std::vector<bool> TypeChanged;
    for (const TframeSquad* Squad : Squads_)
        TypeChanged.push_back(Squad->TeamTypeChanged());
    for (TframeSquad* Squad : Squads_)
        Squad->SaveTeam();
    RenameCompanions(Club, NamesChanged, TypeChanged);
    // A squad's caption follows its type and the club's name.
    for (int I = 0; I < pcSquads->count() && I < SquadCount(); ++I)
        if (TPyxTeam* Team = Squad(I)->Team())
            pcSquads->setTabText(I, TPyxListModel::DisplayName(*Team).replace('&', "&&"));
}

// Team 0 shares the club's UniqueID; each later team has a companion club record with its own
// UniqueID, named after the club with the team's suffix added. Example: a club named "Rovers"
// whose team 1 has the long suffix " II" gives the companion the name "Rovers II".
void TframeClub::RenameCompanions(TPyxClub& Club, bool NamesChanged, const std::vector<bool>& TypeChanged) {
    // Nothing is renamed when the club has only its first team or the database lacks some
    // languages.
    if (Club.Teams.Count() <= 1 || !AllLanguages())
        return;
    for (int32_t I = 1; I < Club.Teams.Count(); ++I) {
        TPyxTeam* Team = Club.Teams.Items(I);
        if (Team == nullptr)
            continue;
        // A companion follows when the club's names changed, when its squad was added since the
        // database was attached, or when its squad page changed the team's type.
        bool Follows = NamesChanged || NewSquads_.count(Team->UniqueID) > 0;
        for (std::size_t P = 0; P < Squads_.size() && P < TypeChanged.size(); ++P)
            if (Squads_[P]->Team() == Team && TypeChanged[P])
                Follows = true;
        TPyxClub* Companion = Database()->Clubs.FindByUniqueID(Team->UniqueID);
        // A team whose UniqueID finds the club itself is skipped, so only a separate record is
        // renamed.
        if (!Follows || Companion == nullptr || Companion == &Club)
            continue;
        // The squad has now had its names, so a later Confirm renames its companion only when the
        // names or the type change again.
        NewSquads_.erase(Team->UniqueID);
        const std::u16string Long = Team->GetLongSuffix();
        const std::u16string Short = Team->GetShortSuffix();
        Companion->Name = Club.Name + Long;
        Companion->ShortName = Club.ShortName + Short;
        // Without language objects only the club's own names are copied.
        if (!Companion->LangObjects)
            continue;
        // Language L of the companion takes language L of the club plus the same suffixes; a
        // language missing on either side is skipped.
        for (int32_t L = 0; L < Companion->LangObjects->Count(); ++L) {
            TPyxClubLang* Target = Companion->Lang(L);
            const TPyxClubLang* Source = Club.Lang(L);
            if (Target == nullptr || Source == nullptr)
                continue;
            Target->Name = Source->Name + Long;
            Target->ShortName = Source->ShortName + Short;
        }
    }
}

// Runs when the editor is emptied; the squad pages go first, then the Squads tab with them.
void TframeClub::ClearEntity() {
    FreeSquadPages();
    edPictureID->clear();
    frameKitColor->ClearKits();
    edChairman->clear();
    lboxBoardMembers->Clear();
    lboxScouts->Clear();
    // A nil relationship list empties the preferences page.
    frameClubPreferences->LoadRelationships(nullptr);
    cmbClubCaptain->Clear();
    UpdatePopupItems();
}

// Also called by the destructor, so the squad frames go before the frame does.
void TframeClub::FreeSquadPages() {
    // Last to first, each squad frame before its page.
    for (int I = pcSquads->count() - 1; I >= 0; --I) {
        QWidget* Page = pcSquads->widget(I);
        pcSquads->removeTab(I);
        // The index check keeps the delete within Squads_ when there are more tabs than squad
        // frames.
        if (static_cast<std::size_t>(I) < Squads_.size())
            delete Squads_[static_cast<std::size_t>(I)];
        delete Page;
    }
    Squads_.clear();
    ShowSquadsTab(false);
}

void TframeClub::BuildSquadPages(TPyxClub* Club) {
    FreeSquadPages();
    if (Club == nullptr)
        return;
    for (TPyxTeam* Team : Club->Teams.Data())
        if (Team != nullptr)
            AddSquadPage(Team);
}

// The page is named after its index (Squads_.size() before the push): the first team's page is
// tsSquad0.
void TframeClub::AddSquadPage(TPyxTeam* Team) {
    auto* Page = new QWidget(pcSquads);
    Page->setObjectName("tsSquad" + QString::number(Squads_.size()));
    auto* Squad = new TframeSquad(Navigator(), Page);
    auto* Layout = new QVBoxLayout(Page);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->addWidget(Squad);
    // The squad frame gets the database before its team is loaded into it.
    Squad->SetDatabase(Database());
    Squad->LoadTeam(Team);
    Squads_.push_back(Squad);
    pcSquads->addTab(Page, TPyxListModel::DisplayName(*Team).replace('&', "&&"));
    ShowSquadsTab(true);
}

void TframeClub::RemoveSquadPage(int Index) {
    QWidget* Page = pcSquads->widget(Index);
    pcSquads->removeTab(Index);
    delete Squads_[static_cast<std::size_t>(Index)];
    delete Page;
    Squads_.erase(Squads_.begin() + Index);
    // The pages keep their names in team order.
    for (int I = 0; I < pcSquads->count(); ++I)
        pcSquads->widget(I)->setObjectName("tsSquad" + QString::number(I));
    ShowSquadsTab(!Squads_.empty());
}

// indexOf gives -1 while the page is not a tab, so a second call with the same value changes
// nothing.
void TframeClub::ShowSquadsTab(bool Show) {
    const int Index = Pages()->indexOf(tsSquads);
    if (Show && Index < 0)
        Pages()->addTab(tsSquads, "&Squads");
    else if (!Show && Index >= 0)
        Pages()->removeTab(Index);
}

void TframeClub::RefreshSquads() {
    for (TframeSquad* Squad : Squads_)
        Squad->FillPlayerList();
}

// Focused means a focused row whose entity is also the club the editor shows; club commands need
// it, and Add Club needs only all languages and an attached database.
void TframeClub::UpdatePopupItems() {
    const bool All = AllLanguages() && Search() != nullptr;
    const bool Focused = List()->FocusedEntity() != nullptr && CurrentObject() == List()->FocusedEntity();
    mnuiAddClub->setEnabled(All);
    mnuiDeleteClub->setEnabled(All && Focused);
    mnuiAddSquad->setEnabled(All && Focused);
    // More than one team is needed, so the first team is never removed by it: with 3 teams it
    // deletes team 2.
    mnuiDeleteLastSquad->setEnabled(All && Focused && Current() != nullptr && Current()->Teams.Count() > 1);
}

// AddNew lists the new club after the rows shown, focuses it and tells the other tabs.
void TframeClub::AddClub() {
    if (Database() == nullptr || !AllLanguages() || Search() == nullptr)
        return;
    AddNew(Database()->AddClub());
}

// It acts only on the club shown, and only while that club's row is focused.
void TframeClub::DeleteClub() {
    if (Database() == nullptr || Current() == nullptr || List()->FocusedEntity() != CurrentObject())
        return;
    TPyxDatabase* Db = Database();
    // The data model would refuse it too; asked first, the row stays listed and the user learns why.
    if (const TPyxTeam* Team = Db->TeamStoodFor(*Current())) {
        PyxMessages::ShowError(this, CompanionMessage.arg(TPyxListModel::DisplayName(*Team)));
        return;
    }
    DeleteFocused([Db](TPyxObject& Club) { Db->DeleteClub(static_cast<TPyxClub*>(&Club)); });
    UpdatePopupItems();
}

// Adding a squad leaves the club's unconfirmed edits in place: only a new page is added.
void TframeClub::AddSquad() {
    TPyxClub* Club = Current();
    if (Database() == nullptr || Club == nullptr || List()->FocusedEntity() != Club)
        return;
    if (Club->Teams.Count() >= MaxTeams) {
        PyxMessages::ShowError(this, TooManyTeamsMessage);
        return;
    }
    TPyxTeam* Team = Database()->AddSquad(*Club);
    if (Team == nullptr) {
        PyxMessages::ShowError(this, NoFirstTeamMessage);
        return;
    }
    // Recorded so that the next Confirm gives the new squad's companion the club's names.
    NewSquads_.insert(Team->UniqueID);
    // A page for the new squad after the others; the club's controls and the other pages keep what the user typed.
    AddSquadPage(Team);
    UpdatePopupItems();
    // The other tabs refresh their choices to offer the new team.
    Navigator().EntitiesAdded();
}

// It refuses a team that is not one of the current club's teams, and anything while the focused
// row is not that club.
void TframeClub::DeleteSquad(TPyxTeam* Team) {
    TPyxClub* Club = Current();
    if (Database() == nullptr || Club == nullptr || Team == nullptr || List()->FocusedEntity() != Club ||
        std::find(Club->Teams.Data().begin(), Club->Teams.Data().end(), Team) == Club->Teams.Data().end())
        return;
    if (Club->Teams.Count() > 1 && Club->Teams.Items(0) == Team) {
        PyxMessages::ShowError(this, FirstTeamMessage);
        return;
    }
    // The squad's page holds the team and copies of its records: it goes before the team does. The club's
    // controls and the other pages keep what the user typed.
    for (int I = SquadCount() - 1; I >= 0; --I)
        if (Squad(I)->Team() == Team)
            RemoveSquadPage(I);
    NewSquads_.erase(Team->UniqueID);
    TPyxDatabase& Db = *Database();
    // The team is deleted inside TGoneEntities::Of, and the Gone it gives goes through the
    // navigator to every frame's PurgeDeleted.
    const TGoneEntities Gone = TGoneEntities::Of(Db, [&] { Db.DeleteClubTeam(*Club, Team); });
    UpdatePopupItems();
    Navigator().EntitiesDeleted(Gone);
}

// The state is worked out again first, since the action may fire with the popup closed.
void TframeClub::mnuiDeleteLastSquadClick() {
    UpdatePopupItems();
    if (mnuiDeleteLastSquad->isEnabled() && Current() != nullptr)
        DeleteSquad(Current()->Teams.Items(Current()->Teams.Count() - 1));
}

// A double-click on the chairman edit is taken here and not passed on, even when the club has no
// chairman.
bool TframeClub::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched == edChairman && Event->type() == QEvent::MouseButtonDblClick) {
        if (Current() != nullptr && Current()->Chairman != nullptr)
            Navigator().ShowPerson(Current()->Chairman);
        return true;
    }
    return TPyxFrame::eventFilter(Watched, Event);
}
