#include "KroMailMessage.h"
#include "KroMailto.h"
#include "KroPercentEncode.h"

#include <gtest/gtest.h>

TEST(MailtoTest, EverythingOutsideTheUnreservedCharactersIsEscaped) {
    EXPECT_EQ(MailtoUrl("bugs@example.org", "a&b;c=d", "x\ty \xc3\xa9 #?+%<>\"\r\n-._~Zz9"),
              "mailto:bugs@example.org?subject=a%26b%3Bc%3Dd"
              "&body=x%09y%20%C3%A9%20%23%3F%2B%25%3C%3E%22%0D%0A-._~Zz9");
    // The recipient keeps its "@" but nothing that would end it.
    EXPECT_EQ(MailtoUrl("Desk <bugs@example.org>?cc=x", "", ""),
              "mailto:Desk%20%3Cbugs@example.org%3E%3Fcc%3Dx?subject=&body=");
    EXPECT_EQ(PercentEncode("Bug Report", SubjectEscapeSet(), '='), "Bug=20Report");
    EXPECT_EQ(EncodedSubject("Bug Report"), "=?ISO-8859-1?Q?Bug=20Report?=");
}

TEST(MailtoTest, ALongUrlIsCutBeforeAWholeEscapeAndAWholeCharacterAndSaysSo) {
    const std::string Prefix = "mailto:a@b.c?subject=s&body=";
    auto NoteOf = [](std::size_t Length) {
        return PercentEncode("\r\n" + MailtoCutNote(Length), MailtoEscapeSet(), '%');
    };
    // A body that fits is sent whole, to the limit exactly.
    const std::string Fits(MailtoUrlMax - Prefix.size(), 'x');
    EXPECT_EQ(MailtoUrl("a@b.c", "s", Fits), Prefix + Fits);
    // One that does not keeps its beginning and ends with the line that says it was cut, within the limit.
    const std::string Note = NoteOf(40000);
    EXPECT_EQ(Note.substr(0, 6), "%0D%0A");
    EXPECT_EQ(MailtoUrl("a@b.c", "s", std::string(40000, 'x')),
              Prefix + std::string(MailtoUrlMax - Prefix.size() - Note.size(), 'x') + Note);
    // An escape that would pass the limit is left out whole; so is a character of several bytes.
    for (std::size_t Room = 0; Room <= 18; ++Room) {
        const std::string Body = std::string(MailtoUrlMax - Prefix.size() - Note.size() - Room, 'x') +
                                 "\xe2\x82\xac\xe2\x82\xac" + std::string(Note.size() + 19, 'y');
        const std::string Url = MailtoUrl("a@b.c", "s", Body);
        const std::string Ending = NoteOf(Body.size());
        ASSERT_LE(Url.size(), MailtoUrlMax);
        ASSERT_EQ(Url.substr(Url.size() - Ending.size()), Ending) << Room;
        const std::string Tail = Url.substr(MailtoUrlMax - Note.size() - Room);
        EXPECT_EQ(Tail.substr(0, Tail.size() - Ending.size()), Room >= 18  ? "%E2%82%AC%E2%82%AC"
                                                               : Room >= 9 ? "%E2%82%AC"
                                                                           : "")
            << Room;
    }
}
