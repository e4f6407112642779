/*
 * Edits one person of the database in a tabbed form: general details, a club and a national
 * contract, loan, future transfer, starting injury and confidence, attribute pages, and sub-frames
 * for preferences, playing history and languages. LoadEntity copies a person into the controls and
 * records what the person held at that moment. UpdateControlStates then shows or hides tabs and
 * enables controls by person type, job and selection, and resets what it disables. SaveEntity
 * writes back mostly what Changed() reports as edited, uses the load record to tell newly made
 * parts and posts from existing ones, and then loads the person again. PurgeEntity and
 * RefreshChoices keep the shown form consistent when clubs, nations, teams or squads change
 * elsewhere in the editor.
 */
#include "framePeopleUnit.h"

#include "GoneEntities.h"
#include "PyxClub.h"
#include "PyxDatabase.h"
#include "PyxInjury.h"
#include "PyxJobs.h"
#include "PyxListModel.h"
#include "PyxListView.h"
#include "PyxNation.h"
#include "PyxNavigator.h"
#include "PyxTeam.h"
#include "framePeoplePreferencesUnit.h"
#include "framePersonLanguagesUnit.h"
#include "framePlayingHistoryUnit.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The empty date that every date picker shows when it has no value. The load resets pickers to it
// before filling them, and UpdateControlStates puts it back into any date control it disables.
const QDate NoDate(1900, 1, 1);

// Whether a control is enabled itself, whatever its page: the editor's pages are disabled while a person loads.
bool OwnEnabled(const QWidget* Control) {
    // Qt sets WA_ForceDisabled only when setEnabled(false) is called on the widget itself. A
    // control that is disabled only because its parent page is disabled therefore still counts as
    // enabled here.
    return !Control->testAttribute(Qt::WA_ForceDisabled);
}

// Tests a person-type bit in cmbPersonType's codes. Bit 2 is set in Player (2) and Player / Non
// Player (3), bit 1 in Non Player (1) and 3, and neither in Official (4). The Type >= 0 test gives
// SelectedType's -1 no bits, because -1 would otherwise match every bit.
bool HasBit(int Type, int Bit) {
    return Type >= 0 && (Type & Bit) != 0;
}

// A club's or nation's first team, where a post or loan goes when no squad is chosen.
TPyxTeam* FirstTeam(const TPyxTeamContainer* Container) {
    // A null container gives a null team, which the save code then stores as no team.
    return Container != nullptr ? Container->Teams.Items(0) : nullptr;
}

// Accepts null, so callers can pass a loan's or transfer's team straight through.
TPyxClub* ClubOf(const TPyxTeam* Team) {
    return Team != nullptr ? Team->GetClub() : nullptr;
}

// "Contract Period:": the start picker, a dash and the expiry picker in one row.
QWidget* PeriodRow(QWidget* Parent, const QString& Name, QDateEdit* Start, QDateEdit* Expires) {
    auto* Row = new QWidget(Parent);
    Row->setObjectName(Name);
    auto* Layout = new QHBoxLayout(Row);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->addWidget(Start);
    Layout->addWidget(new QLabel("-", Row));
    Layout->addWidget(Expires);
    // The stretch keeps both pickers at their own width on the left of the row.
    Layout->addStretch(1);
    return Row;
}

// Converts through PyxControls::ToQDate, the counterpart of the FromQDate that every save path
// uses.
void SetDate(QDateEdit* Edit, const TPyxDate& Date) {
    Edit->setDate(PyxControls::ToQDate(Date));
}

} // namespace

// Builds all pages first and only then wires the list's context menu, so every control the
// handlers touch already exists.
TframePeople::TframePeople(TPyxNavigator& Navigator, QWidget* Parent)
    : TPyxFrame(Navigator, {"framePeople", "Staff", " People Found"}, Parent) {
    // Every tab caption in view at once: the window widens to the twelve tabs rather than scroll them.
    Pages()->setUsesScrollButtons(false);
    // The Build calls add their tabs in call order. General therefore comes first, and
    // Preferences, History and Languages come last.
    BuildGeneralPage();
    BuildContractPages();
    BuildAttributePages();
    BuildSubFrames();

    // The list's right-click menu: Add Person creates a record through the database, and Delete
    // Person removes the focused record.
    popmPeople = new QMenu(this);
    popmPeople->setObjectName("popmPeople");
    mnuiAddPerson = popmPeople->addAction("Add Person");
    mnuiAddPerson->setObjectName("mnuiAddPerson");
    mnuiDeletePerson = popmPeople->addAction("Delete Person");
    mnuiDeletePerson->setObjectName("mnuiDeletePerson");
    List()->setContextMenuPolicy(Qt::CustomContextMenu);
    // The list reports the click point in its viewport's coordinates. The viewport therefore maps
    // it to the screen position that QMenu::popup expects.
    connect(List(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& At) { popmPeople->popup(List()->viewport()->mapToGlobal(At)); });
    connect(mnuiAddPerson, &QAction::triggered, this, &TframePeople::AddEntity);
    connect(mnuiDeletePerson, &QAction::triggered, this, &TframePeople::DeletePerson);
}

// Builds the General tab. Each editable control goes through Tracked, and SaveGeneral later asks
// Changed() about those controls one by one. Picture ID is a read-only edit that no save path
// reads.
void TframePeople::BuildGeneralPage() {
    using PyxControls::Selector;
    using PyxControls::SpinEdit;
    TFramePage* General = AddPage("tsGeneral", "&General", "Personal:", "lblPersonal");
    tsGeneral = General;
    edFirstName = Tracked(PyxControls::TextEdit(General, "edFirstName"));
    General->AddRow("First Name:", edFirstName);
    edSecondName = Tracked(PyxControls::TextEdit(General, "edSecondName"));
    General->AddRow("Second Name:", edSecondName);
    edCommonName = Tracked(PyxControls::TextEdit(General, "edCommonName"));
    General->AddRow("Common Name:", edCommonName);
    dtpDateOfBirth = Tracked(PyxControls::DatePicker(General, "dtpDateOfBirth"));
    General->AddRow("Date Of Birth:", dtpDateOfBirth);
    ssCityOfBirth =
        Tracked(Selector(General, "ssCityOfBirth", "Find City of Birth", "City of Birth is Unknown", "<unknown>"));
    // The link button gets a lambda rather than an object, so it can ask for whatever the selector
    // holds when the button is used.
    General->AddRow("City Of Birth:", ssCityOfBirth,
                    MakeLinkButton("btnCityOfBirthLink", [this] { return ssCityOfBirth->Selected(); }));
    // The codes double as the bit sets that HasBit reads (3 is Player plus Non Player).
    // SelectedType accepts only 1 to 4.
    cmbPersonType = Tracked(PyxControls::IntegerCombo(
        General, "cmbPersonType", {{"Non Player", 1}, {"Player", 2}, {"Player / Non Player", 3}, {"Official", 4}},
        false));
    General->AddRow("Person Type:", cmbPersonType);
    edPictureID = PyxControls::ReadOnlyEdit(General, "edPictureID");
    General->AddRow("Picture ID:", edPictureID);

    General->AddHeading("Nationality:", "lblNationality");
    ssNation = Tracked(
        Selector(General, "ssNation", "Find Staff Nationality", "Staff Nationality is Unspecified", "<unspecified>"));
    General->AddRow("Nation:", ssNation, MakeLinkButton("btnNationLink", [this] { return ssNation->Selected(); }));
    ssSecondNation = Tracked(Selector(General, "ssSecondNation", "Find Staff Second Nationality",
                                      "Staff Second Nationality is Unspecified", "<unspecified>"));
    General->AddRow("Second Nation:", ssSecondNation,
                    MakeLinkButton("btnSecondNationLink", [this] { return ssSecondNation->Selected(); }));
    cbDeclaredForNation = Tracked(PyxControls::CheckBox(General, "cbDeclaredForNation"));
    General->AddRow("Declared For Nation:", cbDeclaredForNation);
    cbInternationalRetirement = Tracked(PyxControls::CheckBox(General, "cbInternationalRetirement"));
    General->AddRow("International Retirement:", cbInternationalRetirement);
    // The 0 to 255 range matches the uint8_t fields that SaveGeneral casts these values into, so
    // no value wraps on save.
    seApps = Tracked(SpinEdit(General, "seApps", 0, 255));
    General->AddRow("Apps:", seApps);
    seGoals = Tracked(SpinEdit(General, "seGoals", 0, 255));
    General->AddRow("Goals", seGoals);
    seU21Apps = Tracked(SpinEdit(General, "seU21Apps", 0, 255));
    General->AddRow("U21 Apps:", seU21Apps);
    seU21Goals = Tracked(SpinEdit(General, "seU21Goals", 0, 255));
    General->AddRow("U21 Goals", seU21Goals);

    // A type change resets tabs that reappear, refills the jobs and squads, and recomputes every
    // enable state through cmbPersonTypeChange.
    connect(cmbPersonType, &TDataComboBox::Changed, this, &TframePeople::cmbPersonTypeChange);
}

// Builds the Contract tab as a nested tab widget with five pages: current club and national
// contract, loan, future transfer, starting injury and starting confidence. LoadContract fills
// these pages, UpdateControlStates enables and hides them, and SaveClubHalf, SaveNationalHalf and
// SaveAttached write them back.
void TframePeople::BuildContractPages() {
    using PyxControls::DatePicker;
    using PyxControls::Selector;
    using PyxControls::SpinEdit;
    // Because pcContract sits inside tsContract, TabsOf must look in it to find the sub-pages
    // whose tabs are hidden or shown.
    pcContract = new QTabWidget;
    pcContract->setObjectName("pcContract");
    tsContract = new QWidget;
    tsContract->setObjectName("tsContract");
    auto* ContractLayout = new QVBoxLayout(tsContract);
    ContractLayout->addWidget(pcContract);
    Pages()->addTab(tsContract, "&Contract");

    auto* Current = new TFramePage(pcContract, "tsCurrentContract", "Club Contracted:", "lblClubContract");
    tsCurrentContract = Current;
    pcContract->addTab(Current, "&Current");
    ssClubContracted =
        Tracked(Selector(Current, "ssClubContracted", "Find Club", "Staff has no contracted club", "<no club>"));
    Current->AddRow("Club Contracted:", ssClubContracted,
                    MakeLinkButton("btnClubLink", [this] { return ssClubContracted->Selected(); }));
    // Only FillSquadContracted fills this list. Left empty, it means a saved post goes to the
    // club's first team.
    cmbSquadContracted = Tracked(PyxControls::PointerCombo(Current, "cmbSquadContracted"));
    Current->AddRow("Squad Contracted:", cmbSquadContracted);
    // Starts with no entries; FillJobs fills it for the selected person type once a club is
    // chosen.
    cmbJob = Tracked(PyxControls::IntegerCombo(Current, "cmbJob", {}, true));
    Current->AddRow("Job:", cmbJob);
    dtpDateJoined = Tracked(DatePicker(Current, "dtpDateJoined"));
    Current->AddRow("Date Joined:", dtpDateJoined);
    dtpContractStart = Tracked(DatePicker(Current, "dtpContractStart"));
    dtpContractExpires = Tracked(DatePicker(Current, "dtpContractExpires"));
    // The row's label is tied to the expiry picker, so LabelsFollowControls greys it with that
    // picker. The start picker can be disabled on its own for versions up to 144.
    Current->AddRow("Contract Period:", PeriodRow(Current, "pnlContractPeriod", dtpContractStart, dtpContractExpires))
        ->setBuddy(dtpContractExpires);
    seEstimatedWage = Tracked(SpinEdit(Current, "seEstimatedWage", 0, 200000000));
    Current->AddRow("Estimated Wage:", seEstimatedWage);
    // -1 means no squad number. It is saved as int8_t -1 cast to uint8_t, which is 255, and
    // LoadContract reads 255 back through int8_t as -1.
    seSquadNumber = Tracked(SpinEdit(Current, "seSquadNumber", -1, 99));
    seSquadNumber->SetValue(-1);
    Current->AddRow("Squad Number:", seSquadNumber);
    ssCoOwnedBy =
        Tracked(Selector(Current, "ssCoOwnedBy", "Find Club", "Player isn't co-owned by a club.", "<no club>"));
    Current->AddRow("Co-owned By:", ssCoOwnedBy,
                    MakeLinkButton("btnCoOwnedByLink", [this] { return ssCoOwnedBy->Selected(); }));
    Current->AddHeading("National Team Contracted:", "lblNationContract");
    ssNationContracted = Tracked(
        Selector(Current, "ssNationContracted", "Find Nation", "Staff has no contracted nation", "<no national team>"));
    Current->AddRow("Nation Contracted:", ssNationContracted,
                    MakeLinkButton("btnNationContractedLink", [this] { return ssNationContracted->Selected(); }));
    // Uses the same codes as the staff jobs in FillJobs, minus the player combinations. This lets
    // ShownFor test 16 (Manager) against either list.
    cmbNationJob = Tracked(PyxControls::IntegerCombo(Current, "cmbNationJob",
                                                     {{"Coach", 2},
                                                      {"Chairman", 4},
                                                      {"Managing Director", 8},
                                                      {"Director Of Football", 10},
                                                      {"Physio", 12},
                                                      {"Scout", 14},
                                                      {"Manager", 16},
                                                      {"Assistant Manager", 20},
                                                      {"General Manager", 24}},
                                                     true));
    Current->AddRow("Job:", cmbNationJob);
    dtpDateJoinedNation = Tracked(DatePicker(Current, "dtpDateJoinedNation"));
    Current->AddRow("Date Joined:", dtpDateJoinedNation);
    dtpContractStartNation = Tracked(DatePicker(Current, "dtpContractStartNation"));
    dtpContractExpiresNation = Tracked(DatePicker(Current, "dtpContractExpiresNation"));
    Current
        ->AddRow("Contract Period:",
                 PeriodRow(Current, "pnlContractPeriodNation", dtpContractStartNation, dtpContractExpiresNation))
        ->setBuddy(dtpContractExpiresNation);

    auto* Loan = new TFramePage(pcContract, "tsLoanContract", "Loan Contract:", "lblLoanContract");
    tsLoanContract = Loan;
    pcContract->addTab(Loan, "&Loan");
    ssLoanClub = Tracked(Selector(Loan, "ssLoanClub", "Find Club", "The player isn't loaned to any club", "<no club>"));
    Loan->AddRow("Club:", ssLoanClub, MakeLinkButton("btnClubLoanLink", [this] { return ssLoanClub->Selected(); }));
    // Only FillLoanSquads fills this list, and only for a plain Player loaned to a club with
    // several teams.
    cmbLoanSquad = Tracked(PyxControls::PointerCombo(Loan, "cmbLoanSquad"));
    Loan->AddRow("Squad:", cmbLoanSquad);
    dtpLoanStart = Tracked(DatePicker(Loan, "dtpLoanStart"));
    Loan->AddRow("Loaned From:", dtpLoanStart);
    dtpLoanEnd = Tracked(DatePicker(Loan, "dtpLoanEnd"));
    Loan->AddRow("Loaned Untill:", dtpLoanEnd);

    auto* Future = new TFramePage(pcContract, "tsFutureTransfer", "Future Transfer:", "lblFutureTransfer");
    tsFutureTransfer = Future;
    pcContract->addTab(Future, "&Future Transfer");
    ssFutureClub =
        Tracked(Selector(Future, "ssFutureClub", "Find Club", "The player has no future transfer", "<no club>"));
    Future->AddRow("Club:", ssFutureClub,
                   MakeLinkButton("btnFutureClubLink", [this] { return ssFutureClub->Selected(); }));
    dtpTransferDate = Tracked(DatePicker(Future, "dtpTransferDate"));
    Future->AddRow("Transfer Date:", dtpTransferDate);
    seTransferFee = Tracked(SpinEdit(Future, "seTransferFee", -1, 200000000));
    Future->AddRow("Transfer Fee:", seTransferFee);
    seFutureWage = Tracked(SpinEdit(Future, "seFutureWage", -1, 200000000));
    Future->AddRow("Wage:", seFutureWage);
    // Starts at 1, the same value that UpdateControlStates and ResetForType put back when no
    // transfer is shown.
    seFutureTransferContractYears = Tracked(SpinEdit(Future, "seFutureTransferContractYears", -1, 5));
    seFutureTransferContractYears->SetValue(1);
    Future->AddRow("Contract Years:", seFutureTransferContractYears);

    auto* Injury = new TFramePage(pcContract, "tsStartingInjury", "Starting Injury:", "lblStartingInjury");
    tsStartingInjury = Injury;
    pcContract->addTab(Injury, "&Starting Injury");
    // LoadContract rebuilds this list on each load from the database's injuries, with a null entry
    // first for no injury.
    cmbInjury = Tracked(PyxControls::PointerCombo(Injury, "cmbInjury"));
    Injury->AddRow("Injury:", cmbInjury,
                   MakeLinkButton("btnStartingInjuryLink", [this] { return cmbInjury->GetSelected(); }));
    dtpInjuryStartDate = Tracked(DatePicker(Injury, "dtpInjuryStartDate"));
    Injury->AddRow("Start Date:", dtpInjuryStartDate);
    dtpInjuryEndDate = Tracked(DatePicker(Injury, "dtpInjuryEndDate"));
    Injury->AddRow("End Date:", dtpInjuryEndDate);

    auto* Confidence =
        new TFramePage(pcContract, "tsStartingConfidence", "Starting Confidence:", "lblStartingConfidence");
    tsStartingConfidence = Confidence;
    pcContract->addTab(Confidence, "Starting C&onfidence");
    // The 0 to 200 range fits the int16_t fields of the starting confidence. SaveAttached reads 0
    // on both spins as no starting confidence at all.
    seBoardConfidence = Tracked(SpinEdit(Confidence, "seBoardConfidence", 0, 200));
    Confidence->AddRow("Board Confidence:", seBoardConfidence);
    seFanConfidence = Tracked(SpinEdit(Confidence, "seFanConfidence", 0, 200));
    Confidence->AddRow("Fan Confidence:", seFanConfidence);

    // The club and loan club first refill the lists that depend on them. The nation job, future
    // club and injury change only what is enabled, so they go straight to UpdateControlStates. The
    // nation goes through NationContractedChange, which first makes sure a job is chosen.
    connect(ssClubContracted, &TframeSelectionSearch::Changed, this, &TframePeople::ClubContractedChange);
    connect(cmbJob, &TDataComboBox::Changed, this, &TframePeople::cmbJobChange);
    connect(ssNationContracted, &TframeSelectionSearch::Changed, this, &TframePeople::NationContractedChange);
    connect(cmbNationJob, &TDataComboBox::Changed, this, &TframePeople::UpdateControlStates);
    connect(ssLoanClub, &TframeSelectionSearch::Changed, this, &TframePeople::LoanClubChange);
    connect(ssFutureClub, &TframeSelectionSearch::Changed, this, &TframePeople::UpdateControlStates);
    connect(cmbInjury, &TDataComboBox::Changed, this, &TframePeople::UpdateControlStates);
}

// Wraps each sub-frame in a plain page with a layout and adds the pages as tabs. pcHistory must
// already exist when this runs. The playing-history page is inserted at index 0 of pcHistory and
// made its current tab.
void TframePeople::BuildSubFrames() {
    tsPreferences = new QWidget;
    tsPreferences->setObjectName("tsPreferences");
    framePeoplePreferences = new TframePeoplePreferences(Navigator(), tsPreferences);
    (new QVBoxLayout(tsPreferences))->addWidget(framePeoplePreferences);
    Pages()->addTab(tsPreferences, "Preferences");

    tsHistory = new QWidget;
    tsHistory->setObjectName("tsHistory");
    (new QVBoxLayout(tsHistory))->addWidget(pcHistory);
    tsPlayingHistory = new QWidget;
    tsPlayingHistory->setObjectName("tsPlayingHistory");
    framePlayingHistory = new TframePlayingHistory(Navigator(), tsPlayingHistory);
    (new QVBoxLayout(tsPlayingHistory))->addWidget(framePlayingHistory);
    pcHistory->insertTab(0, tsPlayingHistory, "&Playing History");
    pcHistory->setCurrentIndex(0);
    Pages()->addTab(tsHistory, "&History");

    tsLanguages = new QWidget;
    tsLanguages->setObjectName("tsLanguages");
    framePersonLanguages = new TframePersonLanguages(Navigator(), tsLanguages);
    (new QVBoxLayout(tsLanguages))->addWidget(framePersonLanguages);
    Pages()->addTab(tsLanguages, "&Languages");
}

// Names the database's People list as the collection this frame's records come from.
TPyxObjects& TframePeople::Collection(TPyxDatabase& Database) const {
    return Database.People;
}

// Playing histories count only when a database is attached and it loaded them. The History tab,
// the playing-history page, and the history sub-frame's load and save all depend on this.
bool TframePeople::Histories() const {
    return Database() != nullptr && Database()->LoadPlayingHistories;
}

// Without a database the frame assumes 147. Comparisons with 144 in Attached and
// UpdateControlStates gate the U21 caps, the contract start dates and co-ownership.
int16_t TframePeople::Version() const {
    return Database() != nullptr ? Database()->GetVersion() : 147;
}

// Runs when a database is attached. It points each selector at the list it searches, hands the
// sub-frames their data, and enables the U21 caps only above version 144. The history sub-frame
// gets null when the database holds no playing histories.
void TframePeople::Attached(TPyxDatabase& Database) {
    const bool U21 = Database.GetVersion() > 144;
    seU21Apps->setEnabled(U21);
    seU21Goals->setEnabled(U21);
    ssCityOfBirth->List = &Database.Cities;
    ssNation->List = &Database.Nations;
    ssSecondNation->List = &Database.Nations;
    ssClubContracted->List = &Database.Clubs;
    ssNationContracted->List = &Database.Nations;
    ssLoanClub->List = &Database.Clubs;
    ssFutureClub->List = &Database.Clubs;
    ssCoOwnedBy->List = &Database.Clubs;
    ssRefereeCity->List = &Database.Cities;
    ssRefereeDivision->List = &Database.Competitions;
    framePeoplePreferences->SetDatabase(&Database);
    framePlayingHistory->SetDatabase(Database.LoadPlayingHistories ? &Database : nullptr);
    framePersonLanguages->SetLanguages(&Database.Languages);
    // The rest of the empty form stays as built (every tab shown, as before the load), so that the pages look the
    // same before the load, after it and after the person shown was deleted; a person's load applies the rules.
    LabelsFollowControls();
}

// Does nothing without a database; otherwise AddNew receives the person that AddPerson returns.
void TframePeople::AddEntity() {
    if (Database() != nullptr)
        AddNew(Database()->AddPerson());
}

// The database pointer is read and checked once here, and the deleting lambda captures it.
void TframePeople::DeletePerson() {
    TPyxDatabase* Db = Database();
    if (Db == nullptr)
        return;
    DeleteFocused([Db](TPyxObject& Person) { Db->DeletePerson(static_cast<TPyxPerson*>(&Person)); });
}

// Any value outside 1 to 4 becomes -1. HasBit gives -1 no bits, and ShownFor treats it as a
// non-official with neither player nor staff pages.
int TframePeople::SelectedType() const {
    const int Type = cmbPersonType->GetSelected();
    return Type >= 1 && Type <= 4 ? Type : -1;
}

void TframePeople::LoadEntity(TPyxObject& Entity) {
    auto& P = static_cast<TPyxPerson&>(Entity);
    // Loading_ stays true until the form is filled. This keeps UpdateControlStates from running
    // its restore of a returning contract, which is meant for user edits, during a load.
    Loading_ = true;
    // Records what the person holds at load. The save compares with this record to tell parts and
    // contracts that a type change has just created (which take every shown value) from existing
    // ones (which take only edits). It also tells a post that the data model ended from one the
    // user changed.
    HadPlayer_ = P.Player != nullptr;
    HadStaff_ = P.NonPlayer != nullptr;
    HadOfficial_ = P.Official != nullptr;
    HadPersonData_ = P.PersonData != nullptr;
    HadClubContract_ = P.Contracts.GetClubContract() != nullptr;
    HadNationContract_ = P.Contracts.GetNationContract() != nullptr;
    LoadedClubTeam_ = P.ClubTeam;
    LoadedClubJob_ = P.ClubJob;
    LoadedNationalTeam_ = P.NationalTeam;
    LoadedNationalJob_ = P.NationalJob;

    // 1. Names, birth, type, nation.
    edPictureID->setText(QString::number(P.UniqueID));
    // The names are shown and written as the files hold them (UTF-16), so that no character is lost on its way.
    edFirstName->setText(QString::fromStdU16String(P.GetFirstName()));
    edSecondName->setText(QString::fromStdU16String(P.GetSecondName()));
    edCommonName->setText(QString::fromStdU16String(P.GetCommonName()));
    // Puts the cursor at the start, so long names show their beginning.
    for (QLineEdit* Edit : {edFirstName, edSecondName, edCommonName})
        Edit->setCursorPosition(0);
    SetDate(dtpDateOfBirth, P.DateOfBirth);
    ssCityOfBirth->SetSelected(P.CityOfBirth);
    cmbPersonType->SetSelected(P.PersonType);
    ssNation->SetSelected(P.Nation);
    // The type is read back from the combo after SetSelected, so a stored type outside 1 to 4
    // loads as -1.
    const int Type = SelectedType();
    // ResetForType uses ShownType_ as the previous type when the user picks a different one.
    ShownType_ = Type;

    // 2. Nationality and caps.
    cbInternationalRetirement->setChecked(HasBit(Type, 2) && P.GetInternationalRetirement());
    // Both flags show checked only for player types. For any other type they show unchecked,
    // whatever the person stores.
    cbDeclaredForNation->setChecked(HasBit(Type, 2) && P.Player && P.Player->DeclaredForNation != 0);
    ssSecondNation->SetSelected(P.GetSecondNation());
    seApps->SetValue(P.InternationalApps);
    seGoals->SetValue(P.InternationalGoals);
    seU21Apps->SetValue(P.U21Apps);
    seU21Goals->SetValue(P.U21Goals);

    LoadContract(P, Type);

    // 9. The attribute tabs; 10. the sub-frames. Each sub-frame is given this person even where the tab is
    // hidden, so that it never holds copies that belong to the person shown before.
    LoadAttributes(P);
    framePeoplePreferences->LoadPerson(&P);
    // Without histories, the sub-frame has no database (see Attached) and is not given the person.
    if (Histories())
        framePlayingHistory->LoadPerson(&P);
    framePersonLanguages->LoadPerson(&P);

    // 11.
    UpdateControlStates();
    // Cleared only after UpdateControlStates, which must run last because it reads every selection
    // set above.
    Loading_ = false;
}

// Fills the Contract tab's pages from P as type Type shows them. ResetForType also calls it when
// the Contract tab reappears, so the person's values return. Each half first puts its controls
// back to empty values, so that nothing of the previously shown person stays.
void TframePeople::LoadContract(const TPyxPerson& P, int Type) {
    // 3. The club half.
    dtpDateJoined->setDate(NoDate);
    dtpContractStart->setDate(NoDate);
    dtpContractExpires->setDate(NoDate);
    seEstimatedWage->SetValue(0);
    seSquadNumber->SetValue(-1);
    ssCoOwnedBy->SetSelected(nullptr);
    // The club is selected before FillJobs and FillSquadContracted because both read
    // ssClubContracted. The squad list also depends on the job that FillJobs has just picked.
    if (P.ClubTeam != nullptr) {
        ssClubContracted->SetSelected(ClubOf(P.ClubTeam));
        FillJobs();
        FillSquadContracted();
        SetDate(dtpDateJoined, P.DateJoinedClub);
        if (const TPyxContract* C = P.Contracts.GetClubContract()) {
            SetDate(dtpContractStart, C->ContractStart);
            SetDate(dtpContractExpires, C->ContractExpires);
            seEstimatedWage->SetValue(C->EstimatedWage);
            // For example, a stored squad number of 255 shows as -1, meaning no number.
            seSquadNumber->SetValue(static_cast<int8_t>(C->SquadNumber));
        }
        ssCoOwnedBy->SetSelected(P.GetCoOwner());
    } else {
        // The fills still run here, which empties the job and squad lists left by the previous
        // person.
        ssClubContracted->SetSelected(nullptr);
        FillJobs();
        FillSquadContracted();
    }

    // 4. The national half.
    dtpDateJoinedNation->setDate(NoDate);
    dtpContractStartNation->setDate(NoDate);
    dtpContractExpiresNation->setDate(NoDate);
    if (P.NationalTeam != nullptr) {
        ssNationContracted->SetSelected(P.NationalTeam->GetNation());
        cmbNationJob->SetSelected(P.NationalJob);
        SetDate(dtpDateJoinedNation, P.DateJoinedNation);
        if (const TPyxContract* C = P.Contracts.GetNationContract()) {
            SetDate(dtpContractStartNation, C->ContractStart);
            SetDate(dtpContractExpiresNation, C->ContractExpires);
        }
    } else {
        ssNationContracted->SetSelected(nullptr);
        // -1 leaves no nation job selected.
        cmbNationJob->SetSelected(-1);
    }

    // 5.-7. Loan, future transfer, starting injury.
    const TPyxPlayer* Player = HasBit(Type, 2) ? P.Player.get() : nullptr;
    if (Player != nullptr && Player->Loan) {
        ssLoanClub->SetSelected(ClubOf(Player->Loan->Team));
        SetDate(dtpLoanStart, Player->Loan->StartDate);
        SetDate(dtpLoanEnd, Player->Loan->EndDate);
    } else {
        ssLoanClub->SetSelected(nullptr);
        dtpLoanStart->setDate(NoDate);
        dtpLoanEnd->setDate(NoDate);
    }
    // Runs after the loan club is set, because the squad list is built from that club.
    FillLoanSquads();
    if (Player != nullptr && Player->FutureTransfer) {
        const TPyxFutureTransfer& F = *Player->FutureTransfer;
        ssFutureClub->SetSelected(ClubOf(F.Team));
        SetDate(dtpTransferDate, F.TransferDate);
        seTransferFee->SetValue(F.TransferFee);
        seFutureWage->SetValue(F.FutureWage);
        seFutureTransferContractYears->SetValue(static_cast<int8_t>(F.ContractYears));
    } else {
        // Only the club is cleared here. With no future club selected, UpdateControlStates then
        // resets the date, fee, wage and years.
        ssFutureClub->SetSelected(nullptr);
    }
    // Rebuilt on each load. The first entry holds null for no starting injury, so
    // SetSelected(nullptr) selects that entry.
    cmbInjury->Clear();
    cmbInjury->Add("<no starting injury>", nullptr);
    if (Database() != nullptr)
        for (int32_t I = 0; I < Database()->Injuries.Count(); ++I) {
            TPyxObject* Injury = Database()->Injuries.Items(I);
            cmbInjury->Add(TPyxListModel::DisplayName(*Injury), Injury);
        }
    if (Player != nullptr && Player->StartingInjury) {
        cmbInjury->SetSelected(Player->StartingInjury->Injury);
        SetDate(dtpInjuryStartDate, Player->StartingInjury->StartDate);
        SetDate(dtpInjuryEndDate, Player->StartingInjury->EndDate);
    } else {
        cmbInjury->SetSelected(nullptr);
    }

    // 8. Starting confidence.
    const TPyxNonPlayer* Staff = HasBit(Type, 1) ? P.NonPlayer.get() : nullptr;
    if (Staff != nullptr && Staff->StartingConfidence) {
        seBoardConfidence->SetValue(Staff->StartingConfidence->BoardConfidence);
        seFanConfidence->SetValue(Staff->StartingConfidence->FanConfidence);
    } else {
        seBoardConfidence->SetValue(0);
        seFanConfidence->SetValue(0);
    }
}

// Empties the form when no person is shown: texts, selections, pointer lists and jobs, and the
// sub-frames get null. The recorded team pointers become null, so nothing later compares with
// teams of the previous person. Both Shown flags become false, so a contract that later appears is
// read from the person again.
void TframePeople::ClearEntity() {
    for (QLineEdit* Edit : {edFirstName, edSecondName, edCommonName, edPictureID})
        Edit->clear();
    for (TframeSelectionSearch* Selector :
         {ssCityOfBirth, ssNation, ssSecondNation, ssClubContracted, ssCoOwnedBy, ssNationContracted, ssLoanClub,
          ssFutureClub, ssRefereeCity, ssRefereeDivision})
        Selector->SetSelected(nullptr);
    for (TPointerComboBox* Combo : {cmbSquadContracted, cmbLoanSquad, cmbInjury})
        Combo->Clear();
    cmbJob->Clear();
    framePeoplePreferences->LoadPerson(nullptr);
    framePlayingHistory->LoadPerson(nullptr);
    framePersonLanguages->LoadPerson(nullptr);
    LoadedClubTeam_ = LoadedNationalTeam_ = nullptr;
    // No person type is shown (the frame base puts the empty pages back).
    ShownType_ = -1;
    ClubContractShown_ = NationContractShown_ = false;
}

// SaveGeneral runs first because a type change there decides which parts P has, and each later
// step reads those parts. The club half is saved for players and staff, the national half for
// staff only. Preferences and history are skipped for officials, while languages are always saved.
void TframePeople::SaveEntity(TPyxObject& Entity) {
    auto& P = static_cast<TPyxPerson&>(Entity);
    SaveGeneral(P);
    if (P.IsPlayer() || P.IsNonPlayer())
        SaveClubHalf(P);
    if (P.IsNonPlayer())
        SaveNationalHalf(P);
    SaveAttached(P);
    SaveAttributes(P);
    if (!P.IsOfficial()) {
        framePeoplePreferences->SaveRelationships();
        if (Histories())
            framePlayingHistory->SaveHistory();
    }
    framePersonLanguages->SaveLanguages();
    // The editor now shows the person as stored, and the next Confirm starts from there.
    LoadEntity(P);
    // Tells the navigator to refresh club squads, which a changed post or loan may affect.
    Navigator().RefreshClubSquads();
}

// Writes only the controls for which Changed() is true. A field the user left alone keeps its
// stored value, even where the control shows something else, such as a reset date. Names and the
// nation are set through the database's Names.
void TframePeople::SaveGeneral(TPyxPerson& P) {
    TPyxDatabase& Db = *Database();
    if (Changed(edFirstName))
        P.SetFirstName(Db.Names, edFirstName->text().toStdU16String());
    if (Changed(edSecondName))
        P.SetSecondName(Db.Names, edSecondName->text().toStdU16String());
    if (Changed(edCommonName))
        P.SetCommonName(Db.Names, edCommonName->text().toStdU16String());
    if (Changed(dtpDateOfBirth))
        P.DateOfBirth = PyxControls::FromQDate(dtpDateOfBirth->date());
    if (Changed(ssCityOfBirth))
        P.CityOfBirth = static_cast<TPyxCity*>(ssCityOfBirth->Selected());
    // The type changes only to a real type, 1 to 4; the database version goes along with it.
    if (Changed(cmbPersonType) && SelectedType() > 0)
        P.SetPersonType(static_cast<uint8_t>(SelectedType()), Version());
    if (Changed(ssNation))
        P.SetNation(Db.Names, static_cast<TPyxNation*>(ssNation->Selected()));
    // Applies only when a player part exists after any type change above.
    if (P.Player) {
        if (Changed(cbInternationalRetirement))
            P.SetInternationalRetirement(cbInternationalRetirement->isChecked());
        // A player part made by this save (HadPlayer_ false) takes the checkbox as shown, even if
        // it was not edited.
        if (Changed(cbDeclaredForNation) || !HadPlayer_)
            P.Player->DeclaredForNation = cbDeclaredForNation->isChecked() ? 1 : 0;
    }
    if (Changed(ssSecondNation))
        P.SetSecondNation(static_cast<TPyxNation*>(ssSecondNation->Selected()));
    // The spins are limited to 0 to 255, so the uint8_t casts keep every value.
    if (Changed(seApps))
        P.InternationalApps = static_cast<uint8_t>(seApps->Value());
    if (Changed(seGoals))
        P.InternationalGoals = static_cast<uint8_t>(seGoals->Value());
    if (Changed(seU21Apps))
        P.U21Apps = static_cast<uint8_t>(seU21Apps->Value());
    if (Changed(seU21Goals))
        P.U21Goals = static_cast<uint8_t>(seU21Goals->Value());
}

void TframePeople::SaveClubHalf(TPyxPerson& P) {
    // The post counts as edited when any of club, squad or job changed.
    const bool PostEdited = Bindings().AnyChanged({ssClubContracted, cmbSquadContracted, cmbJob});
    auto* Club = static_cast<TPyxClub*>(ssClubContracted->Selected());
    // Unedited, the post is the one loaded: a squad the list does not offer (a post without contract at a club
    // of several teams) is kept rather than moved to the first team. A type change may have ended the post; it
    // is then taken up again as shown.
    if (PostEdited || P.ClubTeam != LoadedClubTeam_ || P.ClubJob != LoadedClubJob_) {
        // For example, with a club of three teams, the squad list holds all three and the chosen
        // one is used. With a club of one team, the list is empty and FirstTeam(Club) is used. If
        // the post was not edited, the loaded team is kept.
        TPyxTeam* Team = LoadedClubTeam_;
        if (PostEdited) {
            if (cmbSquadContracted->count() >= 2)
                Team = cmbSquadContracted->GetSelectedAs<TPyxTeam>();
            else
                Team = FirstTeam(Club);
        }
        // No club shown ends the post, because SetClubPost gets a null team.
        if (Club == nullptr)
            Team = nullptr;
        // An unselected job (-1) is stored as 0.
        const int Job = Changed(cmbJob) ? cmbJob->GetSelected() : LoadedClubJob_;
        // One change: the person is filed at the new club under the new job only.
        P.SetClubPost(Team, static_cast<uint8_t>(Job < 0 ? 0 : Job));
    }
    // Contract fields are written only while both the shown club and the stored post exist after
    // SetClubPost.
    if (Club != nullptr && P.ClubTeam != nullptr) {
        // A contract the post already had keeps what the user did not change, through a move too; a new one takes
        // every value shown.
        const bool NewPost = !HadClubContract_;
        if (Changed(dtpDateJoined))
            P.DateJoinedClub = PyxControls::FromQDate(dtpDateJoined->date());
        if (TPyxContract* C = P.Contracts.GetClubContract()) {
            // A new contract takes the start date only from a picker that is enabled on its own,
            // which never happens up to version 144. Otherwise only an edit writes the start date.
            if (NewPost || Changed(dtpContractStart))
                if (OwnEnabled(dtpContractStart) || Changed(dtpContractStart))
                    C->ContractStart = PyxControls::FromQDate(dtpContractStart->date());
            if (NewPost || Changed(dtpContractExpires))
                C->ContractExpires = PyxControls::FromQDate(dtpContractExpires->date());
            if (NewPost || Changed(seEstimatedWage))
                C->EstimatedWage = seEstimatedWage->Value();
            // -1 is cast through int8_t to the byte 255, which LoadContract reads back as -1.
            if (NewPost || Changed(seSquadNumber))
                C->SquadNumber = static_cast<uint8_t>(static_cast<int8_t>(seSquadNumber->Value()));
        }
    }
    // Co-ownership applies only to a player part. The co-owner's contract takes the same estimated
    // wage as the club contract whenever either the co-owner or the wage was edited.
    if (P.Player) {
        if (Changed(ssCoOwnedBy))
            P.SetCoOwner(static_cast<TPyxClub*>(ssCoOwnedBy->Selected()), Version());
        if (TPyxContract* CoOwner = P.Contracts.GetCoOwnerContract())
            if (Changed(ssCoOwnedBy) || Changed(seEstimatedWage))
                CoOwner->EstimatedWage = seEstimatedWage->Value();
    }
}

// Follows the club half, but without a squad list. A changed nation always means that nation's
// first team; an unchanged one keeps the loaded team, even after a type change ended the post.
void TframePeople::SaveNationalHalf(TPyxPerson& P) {
    const bool PostEdited = Bindings().AnyChanged({ssNationContracted, cmbNationJob});
    auto* Nation = static_cast<TPyxNation*>(ssNationContracted->Selected());
    if (PostEdited || P.NationalTeam != LoadedNationalTeam_ || P.NationalJob != LoadedNationalJob_) {
        TPyxTeam* Team = Changed(ssNationContracted) ? FirstTeam(Nation) : LoadedNationalTeam_;
        if (Nation == nullptr)
            Team = nullptr;
        const int Job = Changed(cmbNationJob) ? cmbNationJob->GetSelected() : LoadedNationalJob_;
        P.SetNationalPost(Team, static_cast<uint8_t>(Job < 0 ? 0 : Job));
    }
    if (Nation != nullptr && P.NationalTeam != nullptr) {
        const bool NewPost = !HadNationContract_;
        if (Changed(dtpDateJoinedNation))
            P.DateJoinedNation = PyxControls::FromQDate(dtpDateJoinedNation->date());
        if (TPyxContract* C = P.Contracts.GetNationContract()) {
            // The start date is written on an edit, or for a new contract when its own picker is
            // enabled, which happens only above version 144.
            if (Changed(dtpContractStartNation) || (NewPost && OwnEnabled(dtpContractStartNation)))
                C->ContractStart = PyxControls::FromQDate(dtpContractStartNation->date());
            if (NewPost || Changed(dtpContractExpiresNation))
                C->ContractExpires = PyxControls::FromQDate(dtpContractExpiresNation->date());
        }
    }
}

// Writes the loan, future transfer and starting injury (player part) and the starting confidence
// (staff part). Each is rewritten only when its part is new since the load or one of its controls
// changed. No selection removes the record; otherwise the record is updated in place, and only a
// newly made record takes every shown value.
void TframePeople::SaveAttached(TPyxPerson& P) {
    if (TPyxPlayer* Player = P.Player.get()) {
        const bool New = !HadPlayer_;
        // The loan: updated in place, so that what it holds beyond the controls stays; unedited it stays as it is.
        if (New || Bindings().AnyChanged({ssLoanClub, cmbLoanSquad, dtpLoanStart, dtpLoanEnd})) {
            auto* Club = static_cast<TPyxClub*>(ssLoanClub->Selected());
            // No loan club shown removes the loan.
            if (Club == nullptr) {
                Player->SetLoan(nullptr);
            } else {
                const bool Fresh = !Player->Loan;
                if (Fresh) {
                    Player->SetLoan(std::make_unique<TPyxLoan>());
                    // The new record is pointed back at its person before any field is set.
                    Player->Loan->Person = &P;
                }
                TPyxLoan& Loan = *Player->Loan;
                if (Fresh || Bindings().AnyChanged({ssLoanClub, cmbLoanSquad})) {
                    // The squad list has entries only for a plain Player loaned to a club of
                    // several teams. In every other case the loan goes to the club's first team.
                    TPyxTeam* Squad = cmbLoanSquad->count() > 0 ? cmbLoanSquad->GetSelectedAs<TPyxTeam>() : nullptr;
                    Loan.Team = Squad != nullptr ? Squad : FirstTeam(Club);
                }
                if (Fresh || Changed(dtpLoanStart))
                    Loan.StartDate = PyxControls::FromQDate(dtpLoanStart->date());
                if (Fresh || Changed(dtpLoanEnd))
                    Loan.EndDate = PyxControls::FromQDate(dtpLoanEnd->date());
            }
        }
        if (New || Bindings().AnyChanged(
                       {ssFutureClub, dtpTransferDate, seTransferFee, seFutureWage, seFutureTransferContractYears})) {
            auto* Club = static_cast<TPyxClub*>(ssFutureClub->Selected());
            if (Club == nullptr) {
                Player->SetFutureTransfer(nullptr);
            } else {
                const bool Fresh = !Player->FutureTransfer;
                if (Fresh) {
                    Player->SetFutureTransfer(std::make_unique<TPyxFutureTransfer>());
                    Player->FutureTransfer->Person = &P;
                }
                TPyxFutureTransfer& F = *Player->FutureTransfer;
                // A future transfer always goes to the club's first team, because there is no
                // squad list for it.
                if (Fresh || Changed(ssFutureClub))
                    F.Team = FirstTeam(Club);
                if (Fresh || Changed(dtpTransferDate))
                    F.TransferDate = PyxControls::FromQDate(dtpTransferDate->date());
                if (Fresh || Changed(seTransferFee))
                    F.TransferFee = seTransferFee->Value();
                if (Fresh || Changed(seFutureWage))
                    F.FutureWage = seFutureWage->Value();
                if (Fresh || Changed(seFutureTransferContractYears))
                    F.ContractYears = static_cast<uint8_t>(seFutureTransferContractYears->Value());
            }
        }
        if (New || Bindings().AnyChanged({cmbInjury, dtpInjuryStartDate, dtpInjuryEndDate})) {
            auto* Injury = cmbInjury->GetSelectedAs<TPyxInjury>();
            if (Injury == nullptr) {
                Player->SetStartingInjury(nullptr);
            } else {
                const bool Fresh = !Player->StartingInjury;
                if (Fresh) {
                    Player->SetStartingInjury(std::make_unique<TPyxStartingInjury>());
                    Player->StartingInjury->Person = &P;
                }
                TPyxStartingInjury& S = *Player->StartingInjury;
                // Set on every pass through this branch, because a change of injury is one of the
                // things that leads here.
                S.Injury = Injury;
                if (Fresh || Changed(dtpInjuryStartDate))
                    S.StartDate = PyxControls::FromQDate(dtpInjuryStartDate->date());
                if (Fresh || Changed(dtpInjuryEndDate))
                    S.EndDate = PyxControls::FromQDate(dtpInjuryEndDate->date());
            }
        }
    }
    if (TPyxNonPlayer* Staff = P.NonPlayer.get()) {
        if (!HadStaff_ || Bindings().AnyChanged({seBoardConfidence, seFanConfidence})) {
            const int32_t Board = seBoardConfidence->Value();
            const int32_t Fans = seFanConfidence->Value();
            // 0 and 0 removes the record; any other pair creates or updates it. For example, board
            // 120 and fans 0 keeps a record holding 120 and 0.
            if (Board == 0 && Fans == 0) {
                Staff->SetStartingConfidence(nullptr);
            } else {
                if (!Staff->StartingConfidence) {
                    Staff->SetStartingConfidence(std::make_unique<TPyxStartingConfidence>());
                    Staff->StartingConfidence->Person = &P;
                }
                Staff->StartingConfidence->BoardConfidence = static_cast<int16_t>(Board);
                Staff->StartingConfidence->FanConfidence = static_cast<int16_t>(Fans);
            }
        }
    }
}

// Receives the set of entities deleted elsewhere. It first lets the preference and history
// sub-frames drop their references to them.
void TframePeople::PurgeEntity(const TGoneEntities& Gone) {
    framePeoplePreferences->Purge(Gone);
    framePlayingHistory->Purge(Gone);
    // Recorded teams that were deleted become null, so the save never compares with or falls back
    // to them.
    if (Gone.Has(LoadedClubTeam_))
        LoadedClubTeam_ = nullptr;
    if (Gone.Has(LoadedNationalTeam_))
        LoadedNationalTeam_ = nullptr;
    // A post, loan or future transfer is left when the club or nation it shows went, or when the user left it as
    // loaded and the data model ended it with the squad it named; the controls that follow it follow, as they do
    // when the user empties it. A squad the user picked that went leaves only the squad list (RefreshChoices).
    // Anything else the user typed stays.
    const TPyxPerson& P = *Current();
    const TPyxPlayer* Player = P.Player.get();
    // Ended is true when the shown club or nation was deleted. It is also true when something is
    // shown, none of that post's controls were edited, and the person no longer holds the post.
    // For example, an unedited loan whose squad went with the data model's loan gives Held false,
    // and the loan club is cleared. A loan club the user picked stays unless that club itself
    // went.
    const auto Ended = [&](const TframeSelectionSearch* Shown, std::initializer_list<const QWidget*> Post, bool Held) {
        return Gone.Has(Shown->Selected()) || (Shown->Selected() != nullptr && !Bindings().AnyChanged(Post) && !Held);
    };
    if (Ended(ssClubContracted, {ssClubContracted, cmbSquadContracted, cmbJob}, P.ClubTeam != nullptr)) {
        ssClubContracted->SetSelected(nullptr);
        // Runs the same handler as a user emptying the selector, so jobs, squads and enable states
        // follow.
        ClubContractedChange();
    }
    if (Ended(ssNationContracted, {ssNationContracted, cmbNationJob}, P.NationalTeam != nullptr)) {
        ssNationContracted->SetSelected(nullptr);
        UpdateControlStates();
    }
    if (Ended(ssLoanClub, {ssLoanClub, cmbLoanSquad}, Player != nullptr && Player->Loan)) {
        ssLoanClub->SetSelected(nullptr);
        LoanClubChange();
    }
    if (Ended(ssFutureClub, {ssFutureClub}, Player != nullptr && Player->FutureTransfer)) {
        ssFutureClub->SetSelected(nullptr);
        UpdateControlStates();
    }
    // The co-owner is cleared only when the shown club itself was deleted.
    if (Gone.Has(ssCoOwnedBy->Selected()))
        ssCoOwnedBy->SetSelected(nullptr);
}

// Refills both squad lists and then recomputes enable states, since a list may have become empty
// or gained entries.
void TframePeople::RefreshChoices() {
    // Squads added or deleted elsewhere appear in or leave the squad lists; each keeps the squad it shows.
    RefillSquads(cmbSquadContracted, &TframePeople::FillSquadContracted);
    RefillSquads(cmbLoanSquad, &TframePeople::FillLoanSquads);
    UpdateControlStates();
}

void TframePeople::RefillSquads(TPointerComboBox* Combo, void (TframePeople::*Fill)()) {
    // Read before the refill, because refilling changes the combo's contents.
    const bool WasChanged = Changed(Combo);
    TPyxObject* Shown = Combo->GetSelected();
    (this->*Fill)();
    // The squad shown before is reselected if it still exists; otherwise the fill's own choice
    // stays.
    if (Shown != nullptr && Combo->IndexOf(Shown) >= 0)
        Combo->SetSelected(Shown);
    // For a combo the user had not edited, the refilled state is handed to Bindings().Remember, so
    // the save does not treat the refill as a user's change.
    if (!WasChanged)
        Bindings().Remember(Combo);
}

// Jobs depend on the club and squads depend on the job, so FillJobs must run before
// FillSquadContracted.
void TframePeople::ClubContractedChange() {
    FillJobs();
    FillSquadContracted();
    UpdateControlStates();
}

void TframePeople::cmbJobChange() {
    FillSquadContracted();
    UpdateControlStates();
}

void TframePeople::NationContractedChange() {
    // When a nation is chosen with no nation job selected, the entry at index 1 is selected, so
    // the job and dates are enabled with a job in place.
    if (cmbNationJob->currentIndex() < 0)
        cmbNationJob->setCurrentIndex(1);
    UpdateControlStates();
}

void TframePeople::LoanClubChange() {
    FillLoanSquads();
    UpdateControlStates();
}

// Lists the club jobs whose Type exactly matches the selected person type. For example, type 3
// gets only Player / Coach (3), Player / Manager (17) and Player / Assistant Manager (21), and
// type 2 gets only Player (1). Type 4 matches no row, so the list stays empty. Without a type or a
// club the list is left empty.
void TframePeople::FillJobs() {
    cmbJob->Clear();
    const int Type = SelectedType();
    if (Type < 0 || ssClubContracted->Selected() == nullptr)
        return;
    struct TJob {
        const char* Text;
        int32_t Code;
        int Type;
    };
    static constexpr TJob Jobs[] = {
        {"Player", 1, 2},
        {"Coach", 2, 1},
        {"Player / Coach", 3, 3},
        {"Chairman", 4, 1},
        {"Managing Director", 8, 1},
        {"Director Of Football", 10, 1},
        {"Physio", 12, 1},
        {"Scout", 14, 1},
        {"Manager", 16, 1},
        {"Player / Manager", 17, 3},
        {"Assistant Manager", 20, 1},
        {"Player / Assistant Manager", 21, 3},
        {"General Manager", 24, 1},
    };
    for (const TJob& Job : Jobs)
        if (Job.Type == Type)
            cmbJob->Add(Job.Text, Job.Code);
    // The stored job comes from Current() and is reselected if the list offers it. When nothing
    // ends up selected, the first entry is taken. An empty list, as for an official, stays without
    // a selection.
    const uint8_t Stored = Current() != nullptr ? Current()->ClubJob : 0;
    if (Stored != 0)
        cmbJob->SetSelected(Stored);
    if (cmbJob->currentIndex() < 0)
        cmbJob->setCurrentIndex(0);
}

void TframePeople::FillSquadContracted() {
    cmbSquadContracted->Clear();
    auto* Club = static_cast<TPyxClub*>(ssClubContracted->Selected());
    // The list stays empty unless a club is chosen, the selected job carries a contract, and the
    // club has more than one team. SaveClubHalf's count() >= 2 test relies on this.
    if (Club == nullptr || cmbJob->currentIndex() < 0 || !JobHasContract(static_cast<uint8_t>(cmbJob->GetSelected())) ||
        Club->Teams.Count() <= 1)
        return;
    for (TPyxTeam* Team : Club->Teams)
        cmbSquadContracted->Add(TPyxListModel::DisplayName(*Team), Team);
    // Selects the person's stored team when the list holds it; otherwise the first team.
    if (Current() != nullptr && Current()->ClubTeam != nullptr)
        cmbSquadContracted->SetSelected(Current()->ClubTeam);
    if (cmbSquadContracted->currentIndex() < 0)
        cmbSquadContracted->setCurrentIndex(0);
}

void TframePeople::FillLoanSquads() {
    cmbLoanSquad->Clear();
    auto* Club = static_cast<TPyxClub*>(ssLoanClub->Selected());
    // Only a person of exactly the Player type gets a loan squad choice, and only for a club with
    // several teams.
    if (Club == nullptr || SelectedType() != TPyxPerson::ptPlayer || Club->Teams.Count() <= 1)
        return;
    for (TPyxTeam* Team : Club->Teams)
        cmbLoanSquad->Add(TPyxListModel::DisplayName(*Team), Team);
    const TPyxPerson* P = Current();
    if (P != nullptr && P->Player && P->Player->Loan)
        cmbLoanSquad->SetSelected(P->Player->Loan->Team);
    if (cmbLoanSquad->currentIndex() < 0)
        cmbLoanSquad->setCurrentIndex(0);
}

// Finds which tab widget holds a page: the nested contract tabs, the history tabs, or the frame's
// main Pages().
QTabWidget* TframePeople::TabsOf(const QWidget* Page) const {
    if (pcContract->indexOf(const_cast<QWidget*>(Page)) >= 0)
        return pcContract;
    if (pcHistory->indexOf(const_cast<QWidget*>(Page)) >= 0)
        return pcHistory;
    return Pages();
}

bool TframePeople::TabShown(const QWidget* Page) const {
    QTabWidget* Tabs = TabsOf(Page);
    // A page found in none of them gets index -1 from Pages() and reports not shown.
    const int Index = Tabs->indexOf(const_cast<QWidget*>(Page));
    return Index >= 0 && Tabs->isTabVisible(Index);
}

void TframePeople::SetTabShown(QWidget* Page, bool Shown) {
    QTabWidget* Tabs = TabsOf(Page);
    const int Index = Tabs->indexOf(Page);
    // Visibility is set only when it differs, so repeated UpdateControlStates passes leave tabs
    // untouched.
    if (Index >= 0 && Tabs->isTabVisible(Index) != Shown)
        Tabs->setTabVisible(Index, Shown);
}

bool TframePeople::ShownFor(const QWidget* Page, int T) const {
    // For example, type 3 shows the contract, loan, transfer, injury and player attribute pages as
    // well as the staff pages, but not Referee. Type -1 shows only the pages for all
    // non-officials. Type 4 shows Referee and hides Contract, Mental and Preferences.
    const bool Player = HasBit(T, 2), Staff = HasBit(T, 1), NotOfficial = T != TPyxPerson::ptOfficial;
    if (Page == tsContract || Page == tsMental || Page == tsPreferences)
        return NotOfficial;
    if (Page == tsLoanContract || Page == tsFutureTransfer || Page == tsStartingInjury || Page == tsAbility ||
        Page == tsTechnical || Page == tsMentalPhysical || Page == tsCareerStats)
        return Player;
    if (Page == tsNonPlayer || Page == tsCoaching)
        return Staff;
    if (Page == tsReferee)
        return T == TPyxPerson::ptOfficial;
    if (Page == tsHistory)
        return NotOfficial && Histories();
    if (Page == tsPlayingHistory)
        return Histories();
    // Starting confidence needs the staff bit and a Manager post: club job 16 (Manager) or 17
    // (Player / Manager), or national job 16.
    if (Page == tsStartingConfidence) {
        const int Job = cmbJob->GetSelected(), NationJob = cmbNationJob->GetSelected();
        return Staff && (Job == 16 || Job == 17 || NationJob == 16);
    }
    // Pages not named above, such as General and Languages, are always shown.
    return true;
}

void TframePeople::UpdateControlStates() {
    const int T = SelectedType();
    const bool Player = HasBit(T, 2), Staff = HasBit(T, 1);
    // Start dates and co-ownership are enabled only above version 144.
    const bool Later = Version() > 144;
    // 1.
    cbDeclaredForNation->setEnabled(Player);
    cbInternationalRetirement->setEnabled(Player);
    // Flags of a type without the player bit are unchecked, which matches SaveGeneral skipping
    // them when there is no player part.
    if (!Player) {
        cbDeclaredForNation->setChecked(false);
        cbInternationalRetirement->setChecked(false);
    }
    // 2. and 8.
    for (QWidget* Page : {tsContract, tsLoanContract, tsFutureTransfer, tsStartingInjury, tsStartingConfidence,
                          tsMental, tsPreferences, tsAbility, tsTechnical, tsMentalPhysical, tsCareerStats, tsNonPlayer,
                          tsCoaching, tsReferee, tsHistory, tsPlayingHistory})
        SetTabShown(Page, ShownFor(Page, T));
    // Recorded after the tabs have followed T, so the next ResetForType compares with what is
    // actually on screen.
    ShownType_ = T;
    // 3. The club half.
    cmbSquadContracted->setEnabled(cmbSquadContracted->count() > 0);
    const bool Club = ssClubContracted->Selected() != nullptr;
    cmbJob->setEnabled(Club);
    dtpDateJoined->setEnabled(Club);
    if (!Club)
        dtpDateJoined->setDate(NoDate);
    // A club contract needs a club, a selected job, and a job that JobHasContract accepts.
    const bool Contract =
        Club && cmbJob->currentIndex() >= 0 && JobHasContract(static_cast<uint8_t>(cmbJob->GetSelected()));
    dtpContractExpires->setEnabled(Contract);
    dtpContractStart->setEnabled(Contract && Later);
    seEstimatedWage->setEnabled(Contract);
    seSquadNumber->setEnabled(Contract && Player);
    if (!Contract) {
        dtpContractStart->setDate(NoDate);
        dtpContractExpires->setDate(NoDate);
        seEstimatedWage->SetValue(0);
        seSquadNumber->SetValue(-1);
    } else if (!ClubContractShown_ && !Loading_ && Current() != nullptr) {
        // The period comes back (the user stepped through a job without contract with the arrow keys): it shows
        // the person's contract again rather than the reset values.
        if (const TPyxContract* C = Current()->Contracts.GetClubContract()) {
            SetDate(dtpContractStart, C->ContractStart);
            SetDate(dtpContractExpires, C->ContractExpires);
            seEstimatedWage->SetValue(C->EstimatedWage);
            seSquadNumber->SetValue(static_cast<int8_t>(C->SquadNumber));
        }
    }
    // Remembers whether the contract was shown on this pass. A later pass that shows it again
    // after it was hidden restores the stored contract, as the branch above does.
    ClubContractShown_ = Contract;
    // Co-ownership is enabled only for the plain Player type with a club, above version 144;
    // otherwise it is emptied.
    const bool CoOwner = Later && T == TPyxPerson::ptPlayer && Club;
    ssCoOwnedBy->setEnabled(CoOwner);
    if (!CoOwner)
        ssCoOwnedBy->SetSelected(nullptr);
    // 4. The national half.
    ssNationContracted->setEnabled(Staff);
    // A national post needs the staff bit as well as a nation. Without one, the job goes back to
    // -1 and the joined date to empty.
    const bool Nation = ssNationContracted->Selected() != nullptr && Staff;
    cmbNationJob->setEnabled(Nation);
    dtpDateJoinedNation->setEnabled(Nation);
    if (!Nation) {
        cmbNationJob->SetSelected(-1);
        dtpDateJoinedNation->setDate(NoDate);
    }
    const bool NationContract = Nation && JobHasContract(static_cast<uint8_t>(cmbNationJob->GetSelected()));
    dtpContractExpiresNation->setEnabled(NationContract);
    dtpContractStartNation->setEnabled(NationContract && Later);
    if (!NationContract) {
        dtpContractExpiresNation->setDate(NoDate);
    } else if (!NationContractShown_ && !Loading_ && Current() != nullptr) {
        if (const TPyxContract* C = Current()->Contracts.GetNationContract()) {
            SetDate(dtpContractStartNation, C->ContractStart);
            SetDate(dtpContractExpiresNation, C->ContractExpires);
        }
    }
    NationContractShown_ = NationContract;
    // The national start date is reset whenever its picker is disabled. Up to version 144 this
    // happens even when there is a contract.
    if (!(NationContract && Later))
        dtpContractStartNation->setDate(NoDate);
    // 5. Loan.
    cmbLoanSquad->setEnabled(cmbLoanSquad->count() > 0);
    const bool Loan = ssLoanClub->Selected() != nullptr;
    dtpLoanStart->setEnabled(Loan);
    dtpLoanEnd->setEnabled(Loan);
    if (!Loan) {
        dtpLoanStart->setDate(NoDate);
        dtpLoanEnd->setDate(NoDate);
    }
    // 6. Future transfer.
    const bool Future = ssFutureClub->Selected() != nullptr;
    for (QWidget* Control :
         std::initializer_list<QWidget*>{dtpTransferDate, seTransferFee, seFutureWage, seFutureTransferContractYears})
        Control->setEnabled(Future);
    // The defaults put back here, 0 and years 1, are the ones the form is built with.
    if (!Future) {
        dtpTransferDate->setDate(NoDate);
        seTransferFee->SetValue(0);
        seFutureWage->SetValue(0);
        seFutureTransferContractYears->SetValue(1);
    }
    // 7. Starting injury.
    const bool Injury = cmbInjury->GetSelected() != nullptr;
    dtpInjuryStartDate->setEnabled(Injury);
    dtpInjuryEndDate->setEnabled(Injury);
    if (!Injury) {
        dtpInjuryStartDate->setDate(NoDate);
        dtpInjuryEndDate->setDate(NoDate);
    }
    // 9. Career statistics count only on their page.
    if (!(Player && cbCareerStats->isChecked()))
        for (TSpinEdit* Spin : CareerSpins_)
            Spin->SetValue(0);
    // 10. Every label as the control it names.
    LabelsFollowControls();
}

// Greys or enables each label that has a buddy, across all child widgets including the sub-frames.
// OwnEnabled is used so that, while a whole page is disabled during a load, labels keep the state
// of their own controls.
void TframePeople::LabelsFollowControls() {
    for (QLabel* Label : findChildren<QLabel*>())
        if (Label->buddy() != nullptr)
            Label->setEnabled(OwnEnabled(Label->buddy()));
}

void TframePeople::cmbPersonTypeChange() {
    const int T = SelectedType();
    // Runs before UpdateControlStates, which overwrites ShownType_, the previous type that
    // ResetForType needs.
    ResetForType(T, ShownType_);
    FillJobs();
    FillSquadContracted();
    UpdateControlStates();
    // An official holds no club post, so the club selector is emptied even though the Contract tab
    // is already hidden.
    if (T == TPyxPerson::ptOfficial)
        ssClubContracted->SetSelected(nullptr);
}

void TframePeople::ResetForType(int T, int Previous) {
    // A page appears when it was hidden under the previous type and is shown under the new one.
    // For example, going from Official (4) to Player (2), Contract, Ability and Technical appear,
    // while General appears under neither because it was already shown.
    const auto Appears = [&](const QWidget* Page) { return !ShownFor(Page, Previous) && ShownFor(Page, T); };
    // A tab that comes back for a part the person has (the user went through other types with the arrow keys)
    // shows the person's values again rather than zeros, so that passing a type on the way loses nothing.
    const TPyxPerson* P = Current();
    // IsOfficial reads the person's stored type, not the one being picked. A stored player stepped
    // through Official therefore gets their contract back.
    if (Appears(tsContract) && P != nullptr && !P->IsOfficial()) {
        LoadContract(*P, T);
    } else if (Appears(tsContract)) {
        for (TframeSelectionSearch* Selector : {ssClubContracted, ssNationContracted, ssCoOwnedBy})
            Selector->SetSelected(nullptr);
        cmbSquadContracted->setCurrentIndex(-1);
        for (QDateEdit* Date : {dtpDateJoined, dtpContractStart, dtpContractExpires, dtpDateJoinedNation,
                                dtpContractStartNation, dtpContractExpiresNation})
            Date->setDate(NoDate);
        seSquadNumber->SetValue(-1);
        if (T == TPyxPerson::ptPlayer) {
            ssLoanClub->SetSelected(nullptr);
            ssFutureClub->SetSelected(nullptr);
            cmbLoanSquad->setCurrentIndex(-1);
            for (QDateEdit* Date : {dtpLoanStart, dtpLoanEnd, dtpTransferDate})
                Date->setDate(NoDate);
            seFutureTransferContractYears->SetValue(1);
        }
    }
    for (QWidget* Page : {tsMental, tsAbility, tsTechnical, tsMentalPhysical, tsNonPlayer, tsCoaching, tsReferee})
        if (Appears(Page)) {
            // An appearing attribute page shows the person's values when the person has the part
            // behind that page, and reset values otherwise.
            if (P != nullptr && HasPart(*P, PartOf(Page)))
                LoadAttributes(*P, Page);
            else
                ResetAttributes(Page);
        }
    // Preferences and history reload from the person only when a stored non-official is shown;
    // otherwise they are emptied.
    const bool Kept = P != nullptr && !P->IsOfficial();
    if (Appears(tsPreferences))
        Kept ? framePeoplePreferences->LoadPerson(Current()) : framePeoplePreferences->ClearAll();
    if (Appears(tsHistory)) {
        if (Kept && Histories())
            framePlayingHistory->LoadPerson(Current());
        else
            framePlayingHistory->ClearList();
    }
    // Career statistics are reloaded only for the plain Player type. Without a player part the box
    // is unchecked, which makes UpdateControlStates zero the career spins.
    if (Appears(tsCareerStats) && T == TPyxPerson::ptPlayer) {
        if (P != nullptr && P->Player)
            LoadAttributes(*P, tsCareerStats);
        else
            cbCareerStats->setChecked(false);
    }
}
