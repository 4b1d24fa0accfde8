/*
 * Saves a picture as a text slide and reads its drawings back. Section writers append to an
 * in-memory text through the global SlideFile; that text, then optionally the encoded drawing
 * store, goes to a safe file writer that is committed last. Loading offers two routes: the stored
 * records are decoded into the saver as a whole or not at all, and the [Drawing] values serve to
 * rebuild the picture when that fails. The encoder and the line decoder must agree on the
 * character layout.
 */
#include "core/Slide.h"

#include <optional>
#include <unordered_map>

#include "core/Globals.h"
#include "core/IniDocument.h"
#include "core/IniFile.h"
#include "core/Saver.h"
#include "core/TvConsts.h"
#include "platform/Dialogs.h"
#include "platform/Pump.h"
#include "platform/SafeFile.h"

namespace tv {

TSlideWriter* SlideFile = nullptr;

namespace {

std::string& LastSaveError() {
    static std::string error;
    return error;
}

// SlideFile points at the slide being written for the life of the object, also when a section raises.
class TSlideFileScope {
public:
    // The former pointer is kept rather than assumed null, so a nested scope hands SlideFile back
    // to the outer slide.
    explicit TSlideFileScope(TSlideWriter& slide) : Previous_(SlideFile) { SlideFile = &slide; }
    ~TSlideFileScope() { SlideFile = Previous_; }
    TSlideFileScope(const TSlideFileScope&) = delete;
    TSlideFileScope& operator=(const TSlideFileScope&) = delete;

private:
    TSlideWriter* Previous_;
};

// A full line thus carries 50 bytes, within the 60 that the decoder accepts.
constexpr int PairsPerLine = 25;
constexpr std::size_t MaxLineBytes = 60;
constexpr unsigned char FirstCode = 36; // '$'

} // namespace

TSlideWriter::TSlideWriter() = default;
TSlideWriter::~TSlideWriter() = default;

void TSlideWriter::Write(std::string_view text) {
    Text_.append(text);
}

void TSlideWriter::WriteLine(std::string_view line) {
    Text_.append(line);
    Text_.append("\r\n");
}

const std::string& SlideSaveError() {
    return LastSaveError();
}

std::int16_t SaveSlideFile(const std::string& fileName, bool fullData,
                           const std::function<void()>& writeSections) {
    std::string& error = LastSaveError();
    error.clear();
    if (fileName.empty()) {
        error = "No file name";
        return 0;
    }
    TSafeFileWriter out;
    if (!out.Open(fileName)) {
        error = out.ErrorText();
        return 0;
    }
    TSlideWriter slide;
    try {
        // The scope ends with the try block, so SlideFile no longer points at this slide when the
        // file is written or an error is handled.
        TSlideFileScope scope(slide);
        writeSections();
    } catch (const std::exception& e) {
        error = e.what();
        return 0; // out drops the new content, the old file stays
    }

    out.Write(slide.Text());
    bool canceled = false;
    if (fullData && DrawingSaver && DrawingSaver->Count() > 0) {
        try {
            canceled = !WriteSlideData(out, *DrawingSaver);
        } catch (const std::exception& e) {
            error = e.what();
            return 0;
        }
    }
    if (canceled) {
        // A partial [Data] section would read back as the whole picture; without it the drawings are
        // recomputed from [Drawing].
        out.Cancel();
        // The slide text is still complete in memory, so it is written afresh without the data. A
        // failure here fills the error and yields 0, although the message about the cancellation
        // is shown either way.
        const bool saved = WriteFileSafely(fileName, slide.Text(), &error);
        Messages().ShowMessage(SSavingCanceled);
        return saved ? 1 : 0;
    }
    if (!out.Commit()) {
        error = out.ErrorText();
        return 0;
    }
    return 1;
}

bool WriteSlideData(TSafeFileWriter& out, const TSaver& saver) {
    const std::int32_t count = saver.Count();
    if (count == 0)
        return true;
    out.Write("\r\n[Data]\r\n");
    for (std::int32_t i = 0; i < count; ++i) {
        out.Write(EncodeSlideRecord(saver.StreamMemory(i), static_cast<std::size_t>(saver.StreamSize(i))));
        // Handling pending messages gives Esc its chance to set the flag. The flag is tested after
        // the last record too, so a late Esc still drops the section.
        ProcessMessages();
        if (StopSavingFlag) {
            StopSavingFlag = false;
            return false;
        }
    }
    return true;
}

std::string EncodeSlideRecord(const unsigned char* bytes, std::size_t size) {
    const std::size_t pairs = (size + 1) / 2;
    std::string text;
    // Three characters per pair, two line-end characters per line and the leading '#', so the text
    // need not grow while it is built.
    text.reserve(pairs * 3 + (pairs / PairsPerLine + 1) * 2 + 1);
    // The mark is written even for a record of no bytes, which the reader accepts as an empty
    // record and so keeps the record indices aligned.
    text += '#';
    for (std::size_t p = 0; p < pairs; ++p) {
        if (p > 0 && p % PairsPerLine == 0)
            text += "\r\n";
        const unsigned char b0 = bytes[2 * p];
        const bool full = 2 * p + 1 < size;
        const unsigned char b1 = full ? bytes[2 * p + 1] : 0;
        // Sixteen bits are split 6 + 6 + 4. Bytes 18 and 52 give the values 4, 35 and 4, which
        // become "(G(" once 36 is added to each.
        text += static_cast<char>(FirstCode + (b0 >> 2));
        text += static_cast<char>(FirstCode + ((b0 & 3) << 4) + (b1 >> 4));
        // Leaving out the third character is what tells the decoder that the record ends on a
        // single byte.
        if (full)
            text += static_cast<char>(FirstCode + (b1 & 15));
    }
    text += "\r\n";
    return text;
}

bool DecodeSlideDataLine(std::string_view line, std::vector<unsigned char>& out) {
    if (line.empty())
        return false;
    const std::size_t groups = line.size() / 3;
    const bool twoLeft = line.size() % 3 == 2;
    if (2 * groups + (twoLeft ? 1 : 0) > MaxLineBytes)
        return false;
    // Checked before any subtraction, because a smaller character would wrap round to a huge
    // unsigned value.
    for (const char ch : line)
        if (static_cast<unsigned char>(ch) < FirstCode)
            return false;
    const auto value = [](char ch) {
        return static_cast<unsigned>(static_cast<unsigned char>(ch)) - FirstCode;
    };
    for (std::size_t g = 0; g < groups; ++g) {
        const unsigned a = value(line[3 * g]);
        const unsigned b = value(line[3 * g + 1]);
        const unsigned c = value(line[3 * g + 2]);
        // The low two bits of the first byte sit in bits 4 and 5 of the second value. For "(G("
        // this gives 4·4 + 2 = 18, and the next line gives 16·3 + 4 = 52.
        const unsigned byte0 = 4 * a + ((b & 48) >> 4);
        const unsigned byte1 = 16 * (b & 15) + c;
        if (byte0 > 255 || byte1 > 255)
            return false;
        out.push_back(static_cast<unsigned char>(byte0));
        out.push_back(static_cast<unsigned char>(byte1));
    }
    if (twoLeft) {
        const unsigned a = value(line[3 * groups]);
        const unsigned b = value(line[3 * groups + 1]);
        const unsigned byte0 = 4 * a + ((b & 48) >> 4);
        if (byte0 > 255)
            return false;
        out.push_back(static_cast<unsigned char>(byte0));
    }
    return true;
}

// A record may span many lines, so it is gathered in a buffer and stored only when the next '#' or
// the end of the section shows that it is complete.
bool ReadSlideDataRecords(const std::string& fileName, TSaver& saver,
                          const std::function<bool(std::int32_t index)>& recordOk) {
    TIniDocument own;
    const TIniDocument* document = IniDocumentOf(fileName, own);
    if (!document)
        return false;
    // Every line after the section line belongs to [Data]: a later section line is a bad line.
    const std::optional<std::string_view> data = document->TextAfter("[Data]");
    if (!data)
        return false;

    const std::int32_t before = saver.Count();
    // An unreadable section must leave nothing behind: the drawings are then rebuilt from [Drawing].
    const auto fail = [&saver, before] {
        // Deleting from the end down to the old count also removes a record that recordOk has just
        // refused, since it was already added.
        while (saver.Count() > before)
            saver.DeleteLast();
        return false;
    };
    std::vector<unsigned char> record;
    bool haveRecord = false;
    const auto store = [&]() {
        saver.AddStream(0);
        saver.WriteBuffer(record.data(), static_cast<std::int32_t>(record.size()));
        // The check runs after the record is in the store because recordOk receives an index, not
        // the bytes.
        return !recordOk || recordOk(saver.Count() - 1);
    };
    bool good = true;
    ForEachIniLine(*data, [&](std::string_view text) {
        if (!text.empty() && text.front() == '#') {
            if (haveRecord && !store())
                return good = false;
            record.clear();
            haveRecord = true;
            text.remove_prefix(1);
            // A record line holding only '#' is a record of no bytes.
            return good = text.empty() || DecodeSlideDataLine(text, record);
        }
        // Bytes before the first '#' belong to no record and make the section bad. Testing the
        // size after each line bounds the buffer to one line beyond the limit.
        return good = haveRecord && DecodeSlideDataLine(text, record) && record.size() <= MaxStreamSize;
    });
    // The last record has no following '#' to trigger its storing, so it is stored here, and only
    // if every line was good.
    if (!good || !haveRecord || !store())
        return fail();
    return true;
}

std::vector<std::string> ReadDrawingLines(const std::string& fileName) {
    std::vector<std::string> values;
    TIniDocument own;
    const TIniDocument* document = IniDocumentOf(fileName, own);
    if (!document)
        return values;
    const std::optional<std::string_view> section = document->SectionBody("[Drawing]");
    if (!section)
        return values;
    // Each key's first line, as a lookup of that key would find it.
    std::unordered_map<std::string_view, std::string_view> keys;
    ForEachIniLine(*section, [&keys](std::string_view line) {
        const std::size_t eq = line.find('=');
        // A line without '=' or with nothing before it is skipped. try_emplace leaves an existing
        // entry alone, so the first of duplicate keys wins.
        if (eq != std::string_view::npos && eq != 0)
            keys.try_emplace(line.substr(0, eq), line.substr(eq + 1));
        return true;
    });
    // Numbering must be unbroken: with D1, D2 and D4 present, only the first two values are
    // returned. The order of the lines in the section does not matter.
    for (std::size_t k = 1;; ++k) {
        const auto it = keys.find("D" + std::to_string(k));
        if (it == keys.end())
            break;
        // Copied into a string, since the map holds views into the document's text.
        values.emplace_back(it->second);
    }
    return values;
}

} // namespace tv
