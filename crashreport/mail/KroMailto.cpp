#include "KroMailto.h"

#include "KroChildProcess.h"
#include "KroPercentEncode.h"
#include "KroStrings.h"

namespace {

// How long the opener may take to say it found no mail client.
constexpr int OpenerWaitMs = 5000;

// The bytes of the UTF-8 character at Offset: a lead byte with its continuation bytes, else the one byte.
std::size_t CharacterLength(std::string_view Text, std::size_t Offset) noexcept {
    const auto Lead = static_cast<unsigned char>(Text[Offset]);
    std::size_t Length = Lead >= 0xf0 ? 4 : Lead >= 0xe0 ? 3 : Lead >= 0xc0 ? 2 : 1;
    std::size_t Have = 1;
    while (Have < Length && Offset + Have < Text.size() &&
           (static_cast<unsigned char>(Text[Offset + Have]) & 0xc0) == 0x80)
        ++Have;
    return Have;
}

// How many bytes Text takes escaped over Escaped.
std::size_t EscapedLength(std::string_view Text, const TCharSet& Escaped) noexcept {
    std::size_t Length = 0;
    for (const char C : Text)
        Length += Escaped[static_cast<unsigned char>(C)] ? 3 : 1;
    return Length;
}

} // namespace

std::string MailtoCutNote(std::size_t Length) {
    return ReportCutNote("to fit the mail link of at most", MailtoUrlMax, Length);
}

std::string MailtoUrl(std::string_view Recipient, std::string_view Subject, std::string_view Body) {
    const TCharSet Escaped = MailtoEscapeSet();
    TCharSet AddressEscaped = Escaped;
    AddressEscaped['@'] = false;
    std::string Url = "mailto:" + PercentEncode(Recipient, AddressEscaped, '%') +
                      "?subject=" + PercentEncode(Subject, Escaped, '%') + "&body=";
    Url.reserve(MailtoUrlMax);
    // A body that does not fit keeps its beginning and ends with a line that says it was cut, where there is room.
    std::string Note;
    std::size_t Limit = MailtoUrlMax;
    if (Url.size() + EscapedLength(Body, Escaped) > MailtoUrlMax) {
        Note = PercentEncode("\r\n" + MailtoCutNote(Body.size()), Escaped, '%');
        if (Url.size() + Note.size() <= MailtoUrlMax)
            Limit -= Note.size();
        else
            Note.clear();
    }
    for (std::size_t Offset = 0; Offset < Body.size();) {
        const std::string_view Character = Body.substr(Offset, CharacterLength(Body, Offset));
        if (Url.size() + EscapedLength(Character, Escaped) > Limit)
            break;
        Url += PercentEncode(Character, Escaped, '%');
        Offset += Character.size();
    }
    Url += Note;
    if (Url.size() > MailtoUrlMax)
        Url.resize(MailtoUrlMax); // only with a recipient and subject far beyond their fields' sizes
    return Url;
}

bool SendMailtoMail(std::string_view Recipient, std::string_view Subject, std::string_view Body, const char* Opener) {
    if (Subject.empty() && Body.empty())
        return false;
    std::string Url = MailtoUrl(Recipient, Subject, Body);
    std::string Program = Opener == nullptr ? "" : Opener;
    char* Arguments[] = {Program.data(), Url.data(), nullptr};
    TChildProcess Child;
    if (!Child.Start(Opener, Arguments, false))
        return false;
    int ExitCode = 0;
    return !Child.Wait(OpenerWaitMs, ExitCode) || ExitCode == 0;
}
