/*
 * Implements the reporter's byte-string helpers declared in KroStrings.h: searching, case folding,
 * replacing, padding, number formatting, separator-delimited lists, byte sizes and error texts.
 * Every search goes through one core, FindSubText, which works on 0-based offsets. FindInString,
 * ReplaceSubText and the list helpers are built on it or on plain std::string_view searches. Only
 * ASCII letters are folded, and only three UTF-8 umlauts are upper-cased. The decimal separator is
 * read from the environment's numeric locale once, in a function-local static, and every later
 * call of FormatByteSize reuses it.
 */
#include "KroStrings.h"

#include <clocale>
#include <cstring>
#include <langinfo.h>
#include <limits>
#include <locale.h>

namespace {

// Stands for "to the end"; FindSubText clips it to the last offset where the pattern fits.
constexpr std::ptrdiff_t TheEnd = std::numeric_limits<std::ptrdiff_t>::max();

// Casts to unsigned char first, so bytes of 128 and above, including UTF-8 lead and continuation
// bytes, pass unchanged.
unsigned char Fold(char C) noexcept {
    const auto Byte = static_cast<unsigned char>(C);
    return Byte >= 'A' && Byte <= 'Z' ? static_cast<unsigned char>(Byte + 32) : Byte;
}

// In the case-insensitive path the caller must ensure Offset + Pattern.size() <= Text.size();
// FindSubText only passes offsets up to Text.size() - Pattern.size().
bool MatchesAt(std::string_view Pattern, std::string_view Text, std::size_t Offset, bool IgnoreCase) noexcept {
    if (!IgnoreCase)
        return Text.compare(Offset, Pattern.size(), Pattern) == 0;
    for (std::size_t I = 0; I < Pattern.size(); ++I)
        if (Fold(Pattern[I]) != Fold(Text[Offset + I]))
            return false;
    return true;
}

std::ptrdiff_t Length(std::string_view Text) noexcept {
    return static_cast<std::ptrdiff_t>(Text.size());
}

// Decimal digits of a magnitude, so that the most negative numbers need no special case.
std::string UnsignedToText(std::uint64_t Magnitude, bool Negative) {
    char Digits[24];
    char* End = Digits + sizeof Digits;
    char* First = End;
    do {
        *--First = static_cast<char>('0' + Magnitude % 10);
        Magnitude /= 10;
    } while (Magnitude != 0);
    if (Negative)
        *--First = '-';
    return std::string(First, End);
}

std::uint64_t Magnitude(std::int64_t Number) noexcept {
    // Negating in unsigned arithmetic also covers INT64_MIN, whose magnitude 9223372036854775808
    // has no int64 form.
    return Number < 0 ? 0 - static_cast<std::uint64_t>(Number) : static_cast<std::uint64_t>(Number);
}

bool IsHexDigit(char C) noexcept {
    return (C >= '0' && C <= '9') || (C >= 'a' && C <= 'f') || (C >= 'A' && C <= 'F');
}

// Hundredths of Units as text with the separator before the last two digits: 150 -> "1,50".
std::string WithTwoDecimals(std::uint64_t Units, char Separator) {
    // Scales by 100/1024 and truncates: 1536 gives 150, then "1,50". Callers pass at least 1024,
    // so there are always three or more digits and the separator lands after the first one.
    std::string Text = UnsignedToText(Units * 100 / 1024, false);
    Text.insert(Text.size() - 2, 1, Separator);
    return Text;
}

char ReadDecimalSeparator() {
    // The user's numeric locale from the environment, without touching the process's current locale.
    const locale_t Locale = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
    if (Locale == static_cast<locale_t>(nullptr))
        return ',';
    const char* Radix = nl_langinfo_l(RADIXCHAR, Locale);
    const char Separator = Radix != nullptr && Radix[0] != '\0' && Radix[1] == '\0' ? Radix[0] : ',';
    // The separator byte is copied before freelocale, because Radix points into the locale's data.
    freelocale(Locale);
    return Separator;
}

} // namespace

std::ptrdiff_t FindSubText(std::string_view Pattern, std::string_view Text, std::ptrdiff_t From, std::ptrdiff_t To,
                           bool IgnoreCase) noexcept {
    if (Pattern.empty() || Text.empty() || Pattern.size() > Text.size())
        return -1;
    // Last is the highest offset where Pattern still fits; the early return above keeps it
    // non-negative.
    const std::ptrdiff_t Last = Length(Text) - Length(Pattern);
    if (From <= To) {
        // In the forward case From is raised to 0 and To lowered to Last. If From is past Last,
        // the loop never runs and the result is -1.
        for (std::ptrdiff_t I = From < 0 ? 0 : From, End = To < Last ? To : Last; I <= End; ++I)
            if (MatchesAt(Pattern, Text, static_cast<std::size_t>(I), IgnoreCase))
                return I;
    } else {
        for (std::ptrdiff_t I = From < Last ? From : Last, End = To < 0 ? 0 : To; I >= End; --I)
            if (MatchesAt(Pattern, Text, static_cast<std::size_t>(I), IgnoreCase))
                return I;
    }
    return -1;
}

std::ptrdiff_t FindInString(std::string_view Pattern, std::string_view Text, std::ptrdiff_t From, std::ptrdiff_t To,
                            bool IgnoreCase) noexcept {
    // 0 is "not found" in 1-based terms, so a 0 bound finds nothing.
    if (From == 0 || To == 0)
        return 0;
    const std::ptrdiff_t Found =
        FindSubText(Pattern, Text, From < 0 ? TheEnd : From - 1, To < 0 ? TheEnd : To - 1, IgnoreCase);
    return Found + 1;
}

bool StartsWithText(std::string_view Prefix, std::string_view Text) noexcept {
    return Prefix.size() <= Text.size() && MatchesAt(Prefix, Text, 0, true);
}

std::ptrdiff_t FindCharInSet(const TCharSet& Set, std::string_view Text, std::ptrdiff_t From,
                             std::ptrdiff_t To) noexcept {
    const std::ptrdiff_t Size = Length(Text);
    if (Size == 0)
        return 0;
    // A position that is negative or past the end becomes Size; 0 is then raised to 1. For "abc",
    // From 0 and To -1 scan 1..3.
    const auto Clip = [Size](std::ptrdiff_t Position) { return Position < 0 || Position > Size ? Size : Position; };
    From = Clip(From) < 1 ? 1 : Clip(From);
    To = Clip(To) < 1 ? 1 : Clip(To);
    const std::ptrdiff_t Step = From <= To ? 1 : -1;
    // The loop ends only by a hit or by reaching To, so From and To must both lie in 1..Size, as
    // the clipping guarantees.
    for (std::ptrdiff_t I = From;; I += Step) {
        if (Set[static_cast<unsigned char>(Text[static_cast<std::size_t>(I - 1)])])
            return I;
        if (I == To)
            return 0;
    }
}

bool EqualsIgnoreCase(std::string_view A, std::string_view B) noexcept {
    return A.size() == B.size() && MatchesAt(A, B, 0, true);
}

char UpperCaseChar(char C) noexcept {
    return C >= 'a' && C <= 'z' ? static_cast<char>(C - 32) : C;
}

std::string UpperCaseText(std::string_view Text) {
    std::string Result(Text);
    for (std::size_t I = 0; I < Result.size(); ++I) {
        // Only ASCII letters are changed here; other bytes stay as they are.
        Result[I] = UpperCaseChar(Result[I]);
        // ä, ö, ü are C3 A4, C3 B6, C3 BC; their capitals differ in the second byte by 0x20.
        if (static_cast<unsigned char>(Result[I]) == 0xc3 && I + 1 < Result.size()) {
            const auto Next = static_cast<unsigned char>(Result[I + 1]);
            if (Next == 0xa4 || Next == 0xb6 || Next == 0xbc)
                Result[++I] = static_cast<char>(Next - 0x20);
        }
    }
    return Result;
}

std::size_t TextLength(const char* Text) noexcept {
    return Text == nullptr ? 0 : std::strlen(Text);
}

bool ReplaceSubText(std::string& Text, std::string_view Find, std::string_view Replacement, bool IgnoreCase,
                    bool Rescan) {
    if (Find.empty())
        return false;
    // Both texts are copied, because Text is rebuilt or edited while they are still read.
    const std::string Pattern(Find); // Find may point into Text
    const std::string With(Replacement);
    bool Replaced = false;
    if (!Rescan) {
        std::string Result;
        std::size_t Copied = 0;
        // Each search resumes at Copied, just past the previous match in the original Text, so
        // inserted text is never searched again.
        for (std::ptrdiff_t Found;
             (Found = FindSubText(Pattern, Text, static_cast<std::ptrdiff_t>(Copied), TheEnd, IgnoreCase)) >= 0;) {
            Result.append(Text, Copied, static_cast<std::size_t>(Found) - Copied).append(With);
            Copied = static_cast<std::size_t>(Found) + Pattern.size();
            Replaced = true;
        }
        // Text is left untouched when nothing matched.
        if (Replaced)
            Text = Result.append(Text, Copied);
        return Replaced;
    }
    // A match that ends inside the replacement just inserted lies wholly in it (the search restarts where it was put):
    // it would be found again at the same place after every replacement.
    std::ptrdiff_t From = 0;
    std::ptrdiff_t InsertedEnd = -1;
    for (std::ptrdiff_t Found; (Found = FindSubText(Pattern, Text, From, TheEnd, IgnoreCase)) >= 0;) {
        // Example: "a" by "aa" with rescan. The first replacement gives "aa" with InsertedEnd 2.
        // The matches at 0 and 1 end at 1 and 2, both within 2, so both are skipped and the loop
        // ends.
        if (Found + Length(Pattern) <= InsertedEnd) {
            From = Found + 1;
            continue;
        }
        Text.replace(static_cast<std::size_t>(Found), Pattern.size(), With);
        Replaced = true;
        // Restarting at Found rescans the replacement itself: "aa" by "a" in "aaaa" gives "aaa",
        // then "aa", then "a".
        From = Found;
        InsertedEnd = Found + Length(With);
    }
    return Replaced;
}

std::string DeleteFromText(std::string_view Text, std::ptrdiff_t Index, std::ptrdiff_t Count) {
    std::string Result(Text);
    if (Index >= 1 && Index <= Length(Text) && Count > 0)
        Result.erase(static_cast<std::size_t>(Index - 1), static_cast<std::size_t>(Count));
    return Result;
}

void KeepPart(std::string& Text, std::ptrdiff_t Index, std::ptrdiff_t Count) {
    if (Index < 1)
        Index = 1;
    if (Index > Length(Text) || Count <= 0) {
        Text.clear();
        return;
    }
    // substr clamps a Count past the end, keeping the rest of the text.
    Text = Text.substr(static_cast<std::size_t>(Index - 1), static_cast<std::size_t>(Count));
}

void PadText(std::string& Text, std::ptrdiff_t PadCount, bool PadLeft, char Fill) {
    if (PadCount <= 0)
        return;
    const auto Count = static_cast<std::size_t>(PadCount);
    if (!PadLeft)
        Text.append(Count, Fill);
    else if (Fill >= '0' && Fill <= '9' && !Text.empty() && Text[0] == '-')
        Text.insert(1, Count, Fill);
    else
        Text.insert(0, Count, Fill);
}

std::string PadToLength(std::string Text, std::ptrdiff_t MinLength, char Fill) {
    const std::ptrdiff_t Wanted = MinLength < 0 ? -MinLength : MinLength;
    // When the text is already long enough, the count is zero or negative and PadText does
    // nothing.
    PadText(Text, Wanted - Length(Text), MinLength > 0, Fill);
    return Text;
}

std::string IntToText(std::int32_t Number) {
    return Int64ToText(Number);
}

std::string Int64ToText(std::int64_t Number) {
    return UnsignedToText(Magnitude(Number), Number < 0);
}

std::string IntToHexText(std::uint32_t Number) {
    return Int64ToHexText(Number);
}

std::string Int64ToHexText(std::uint64_t Number) {
    static constexpr char Digits[] = "0123456789abcdef";
    char Text[16];
    char* End = Text + sizeof Text;
    char* First = End;
    do {
        *--First = Digits[Number & 15];
        Number >>= 4;
    } while (Number != 0);
    return std::string(First, End);
}

std::string IntToTextPadded(std::int32_t Number, std::ptrdiff_t MinLength, char Fill) {
    return PadToLength(IntToText(Number), MinLength, Fill);
}

std::string CardinalToTextPadded(std::uint32_t Number, std::ptrdiff_t MinLength, char Fill) {
    return PadToLength(UnsignedToText(Number, false), MinLength, Fill);
}

std::string Int64ToTextPadded(std::int64_t Number, std::ptrdiff_t MinLength, char Fill) {
    return PadToLength(Int64ToText(Number), MinLength, Fill);
}

std::string IntToHexPadded(std::uint32_t Number, std::ptrdiff_t MinLength, char Fill) {
    // (255, 4, '0') pads "ff" to "00ff" and prefixes "$". (255, 4, ' ') pads "$ff" to 5 bytes,
    // giving "  $ff".
    if (IsHexDigit(Fill) || MinLength < 0)
        return "$" + PadToLength(IntToHexText(Number), MinLength, Fill);
    return PadToLength("$" + IntToHexText(Number), MinLength + 1, Fill);
}

std::int32_t TextToInt(bool Hexadecimal, std::string_view Characters) noexcept {
    const std::uint32_t Base = Hexadecimal ? 16 : 10;
    const bool Negative = !Characters.empty() && Characters[0] == '-';
    std::uint32_t Value = 0;
    for (std::size_t I = Negative ? 1 : 0; I < Characters.size(); ++I) {
        const char C = Characters[I];
        const std::uint32_t Digit = C >= '0' && C <= '9'   ? static_cast<std::uint32_t>(C - '0')
                                    : C >= 'a' && C <= 'f' ? static_cast<std::uint32_t>(C - 'a' + 10)
                                    : C >= 'A' && C <= 'F' ? static_cast<std::uint32_t>(C - 'A' + 10)
                                                           : 0;
        Value = Value * Base + Digit;
    }
    // The value is negated in unsigned arithmetic and then cast: "-ff" in hex gives 255, then
    // -255.
    return static_cast<std::int32_t>(Negative ? 0 - Value : Value);
}

void NormalizeList(std::string& List, char Separator) {
    const auto IsItem = [Separator](char C) { return static_cast<unsigned char>(C) >= 33 && C != Separator; };
    std::string Result;
    std::size_t I = 0;
    // Blanks, control bytes and separators before the first item byte are dropped.
    while (I < List.size() && !IsItem(List[I]))
        ++I;
    while (I < List.size()) {
        if (IsItem(List[I])) {
            Result += List[I++];
            continue;
        }
        // A run between two item bytes (or after the last): inside an item it stays as it is; around separators
        // only the separators stay; behind the last item it goes.
        const std::size_t RunStart = I;
        bool HasSeparator = false;
        while (I < List.size() && !IsItem(List[I]))
            HasSeparator |= List[I++] == Separator;
        // A run that reaches the end of the list lies behind the last item and is dropped.
        if (I == List.size())
            break;
        // A run without a separator is kept whole ("a b" stays); one with separators keeps only
        // them: " a , b ,c " gives "a,b,c".
        for (std::size_t J = RunStart; J < I; ++J)
            if (!HasSeparator || List[J] == Separator)
                Result += List[J];
    }
    List = Result;
}

std::ptrdiff_t ListItemCount(std::string_view List, char Separator) noexcept {
    if (List.empty())
        return 0;
    std::ptrdiff_t Count = 1;
    for (const char C : List)
        Count += C == Separator ? 1 : 0;
    return Count;
}

std::string ListItem(std::string_view List, std::ptrdiff_t Index, char Separator) {
    if (Index < 1 || List.empty())
        return {};
    std::size_t Start = 0;
    for (std::ptrdiff_t Item = 1; Item < Index; ++Item) {
        const std::size_t Next = List.find(Separator, Start);
        if (Next == std::string_view::npos)
            return {};
        Start = Next + 1;
    }
    // When there is no further separator, find returns npos and substr clamps the length, taking
    // the rest of the list.
    return std::string(List.substr(Start, List.find(Separator, Start) - Start));
}

bool ListContains(std::string_view List, std::string_view Item, char Separator) noexcept {
    if (List.empty())
        return false;
    for (std::size_t Start = 0;;) {
        const std::size_t End = List.find(Separator, Start);
        // Empty items count, so "a,,b" contains the empty item; the last item runs to the end
        // through substr's clamping.
        if (EqualsIgnoreCase(List.substr(Start, End - Start), Item))
            return true;
        if (End == std::string_view::npos)
            return false;
        Start = End + 1;
    }
}

char GetDecimalSeparator() {
    // A function-local static is initialised once, thread-safely, on the first call; later calls
    // read no locale data.
    static const char Separator = ReadDecimalSeparator();
    return Separator;
}

std::string FormatByteSize(std::int64_t Size) {
    return FormatByteSize(Size, GetDecimalSeparator());
}

std::string FormatByteSize(std::int64_t Size, char DecimalSeparator) {
    const std::uint64_t Value = Magnitude(Size);
    if (Value < 1024)
        return UnsignedToText(Value, false) + " Bytes";
    if (Value < 1024 * 1024)
        return WithTwoDecimals(Value, DecimalSeparator) + " KB";
    // Each tier divides by 1024 before WithTwoDecimals scales again, so 3 MB (3145728) gives 3072
    // and then "3,00 MB".
    if (Value < 1024 * 1024 * 1024)
        return WithTwoDecimals(Value / 1024, DecimalSeparator) + " MB";
    return WithTwoDecimals(Value / 1024 / 1024, DecimalSeparator) + " GB";
}

std::string ErrorCodeText(std::uint32_t Code) {
    static constexpr auto Fallback = Scrambled("Unknown error");
    // Numbers above INT_MAX are not passed to strerrordesc_np and take the fallback text.
    const char* Message = Code <= static_cast<std::uint32_t>(std::numeric_limits<int>::max())
                              ? strerrordesc_np(static_cast<int>(Code))
                              : nullptr;
    if (Message == nullptr)
        return UnscrambleStr(std::string_view(Fallback.data(), Fallback.size())) + " $" + IntToHexText(Code);
    std::string Text;
    for (const char* C = Message; *C != '\0'; ++C)
        if (*C != '\n')
            Text += *C == '\r' ? ' ' : *C;
    return Text;
}

std::string UnscrambleStr(std::string_view Text) {
    std::string Result(Text);
    // Xor with the same key is its own inverse, so this undoes Scrambled byte for byte.
    for (char& C : Result)
        C = static_cast<char>(C ^ ScrambleKey);
    return Result;
}

std::u16string AnsiToWide(std::string_view Text, bool AddTerminator) {
    std::u16string Wide;
    // One unit per byte, plus room for the optional terminator, so appending needs no
    // reallocation.
    Wide.reserve(Text.size() + 1);
    for (const char C : Text)
        Wide += static_cast<char16_t>(static_cast<unsigned char>(C));
    if (AddTerminator)
        Wide += u'\0';
    return Wide;
}

std::string ReportCutNote(std::string_view Where, std::size_t Limit, std::size_t Length) {
    return "[...] report cut " + std::string(Where) + " " + std::to_string(Limit) + " bytes; the whole report was " +
           std::to_string(Length) + " bytes long";
}
