/*
 * Checks that the reference walk finds nothing wrong in a sample world built in each of three
 * versions, both as built and after a save and reload. It then breaks a fresh world in known ways
 * and checks that each break is reported. A dangling pointer should give a dangling reference, and
 * altered counts or a removed record should give a count mismatch.
 */
#include "EditingWorld.h"

using namespace ew;

TEST(ReferenceWalk, SampleWorldIsConsistentAsLoadedInEveryVersion) {
    // SCOPED_TRACE tags any failure with the version it happened in.
    for (int16_t Version : {112, 145, 147}) {
        SCOPED_TRACE(Version);
        wb::TSampleOptions Options = TEditedWorld::DefaultOptions();
        Options.Version = Version;
        TEditedWorld W(wb::SampleWorld(Options));
        EXPECT_CONSISTENT(W.Db());
        EXPECT_CONSISTENT(W.SaveAndReload());
    }
}

TEST(ReferenceWalk, ReportsAReferenceToAnEntityOutsideItsCollection) {
    TEditedWorld W;
    TPyxPerson Stranger;
    // Stranger belongs to no collection of the world, so the walk reports it through the club's
    // captain field.
    W.Club(Northport)->Captain = &Stranger;
    const auto Found = rw::DanglingReferences(W.Db());
    ASSERT_EQ(Found.size(), 1u);
    EXPECT_NE(Found[0].find("captain"), std::string::npos);
    // Stranger is declared after W, so it is destroyed first; clearing the pointer means the club
    // does not point at a dead person once Stranger goes.
    W.Club(Northport)->Captain = nullptr;
}

TEST(ReferenceWalk, ReportsCountsThatDisagreeWithTheReferences) {
    TEditedWorld W;
    // Three separate breaks follow, and each of the finds below matches the report of one of them.
    ++W.Nation(0)->PersonCount;
    W.Team(TeamEastbridge)->Players.Add(W.Person(WestfieldCoach));
    // A companion club record taken out of the collection as it is, past the clubs' own Delete.
    W.Db().Clubs.TPyxObjects::Delete(W.Club(NorthportReservesCompanion));
    // Joining the reports lets each expectation look for its phrase anywhere; the joined text is
    // printed on failure.
    const std::string Found = Join(rw::CountMismatches(W.Db()));
    EXPECT_NE(Found.find("people, has"), std::string::npos) << Found;
    EXPECT_NE(Found.find("without that post"), std::string::npos) << Found;
    EXPECT_NE(Found.find("team " + std::to_string(W.TeamKey(TeamNorthportReserves)) +
                         " shares its UniqueID with no club record"),
              std::string::npos)
        << Found;
}
