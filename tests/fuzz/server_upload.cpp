// The score server's reading of an upload over arbitrary bytes: the record
// check (any size, any content) and the form that takes the multipart
// parts as the HTTP library hands them over, and the client address the
// X-Forwarded-For header names. The first byte picks the step; the rest is
// its input. Each step also checks what its result promises.
#include "common/HighscoreTag.h"
#include "common/NameCharacters.h"
#include "server/http/ClientAddress.h"
#include "server/endpoints/CrashReportHandler.h"
#include "server/endpoints/RecordCheck.h"
#include "server/http/UploadForm.h"
#include "server/endpoints/UploadHandler.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void require(bool condition) {
    if (!condition)
        std::abort();
}

// The record as it came; a size near the record's is padded or cut to it
// half of the time, so that the row checks are reached.
void checkRecord(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (!bytes.empty() && (bytes[0] & 1)) {
        bytes.resize(RecordLayout::SIZE, '\0');
        std::memcpy(bytes.data(), "Tovmira", 8);
        std::memcpy(bytes.data() + 32, "2.90", 5);
    }
    const std::int64_t now = 4102444800; // 2100: the seeds' rows lie before it
    const CheckedRecord record = RecordCheck::check(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                                                    DEFAULT_HIGHSCORE_TAG_KEY, now);
    require(record.rows.size() == (record.fault == RecordFault::None ? 10u : 0u));
    require(record.country.size() == 2);
    for (const CheckedRow& row : record.rows) {
        const std::uint8_t* at = reinterpret_cast<const std::uint8_t*>(bytes.data()) + RecordLayout::rowOffset(row.index);
        const bool bKept = row.verdict == RowVerdict::Official || row.verdict == RowVerdict::Unofficial;
        require((row.verdict == RowVerdict::Refused) == (row.refusal != RowRefusal::None));
        if (row.verdict == RowVerdict::Official)
            require(HighscoreTag::verify(at, DEFAULT_HIGHSCORE_TAG_KEY));
        if (bKept) {
            require(NameCharacters::isValidName(row.name));
            require(row.entry.wave >= RecordCheck::MIN_WAVE && row.entry.wave <= RecordCheck::MAX_WAVE);
            require(row.entry.difficulty == 0 || row.entry.difficulty == 1);
            require(row.entry.score >= 0);
            require(row.entry.time <= now + 24 * 60 * 60);
            require(row.entry.time >= 946684800); // 2000-01-01
        }
        require(RecordCheck::reasonWord(row.refusal) != std::string("unknown"));
    }
}

// Parts and pieces of data, by the bytes: a part begins with one of the
// names (or a name made of the next bytes), data pieces of the next sizes.
void fillForm(const std::uint8_t* data, std::size_t size) {
    const char* const NAMES[] = {"HSTfile", "gameName", "gameVersion", "crashLog", "crashScreenshot", "other"};
    for (std::span<const FormField> fields : {UploadHandler::fields(), CrashReportHandler::fields()}) {
        UploadForm form(fields);
        bool bGoing = true;
        std::size_t at = 0;
        while (bGoing && at < size) {
            const std::uint8_t op = data[at++];
            if (op < 64) {
                bGoing = form.beginPart(NAMES[op % std::size(NAMES)]);
            } else if (op < 72) {
                const std::size_t n = std::min<std::size_t>(op - 64, size - at);
                bGoing = form.beginPart(std::string(reinterpret_cast<const char*>(data + at), n));
                at += n;
            } else {
                std::size_t n = std::size_t(op - 72) * 8;
                if (op == 255)
                    n = 4096;
                n = std::min(n, size - at);
                bGoing = form.addData(reinterpret_cast<const char*>(data + at), n);
                at += n;
            }
        }
        const FormFault fault = form.finish(bGoing);
        for (const FormField& field : fields) {
            const std::string* value = form.value(field.name);
            require(value == nullptr || value->size() <= field.maxBytes);
            if (fault == FormFault::None && field.bRequired)
                require(value != nullptr);
        }
        require(UploadForm::faultWord(fault) != std::string("unknown"));
    }
}

void resolveClient(const std::uint8_t* data, std::size_t size) {
    const std::string header(reinterpret_cast<const char*>(data), size);
    const std::vector<IpAddress> proxies{*IpAddress::parse("127.0.0.1"), *IpAddress::parse("::1")};
    const std::optional<IpAddress> client = ClientAddress::resolve("127.0.0.1", {header}, proxies);
    require(client.has_value());
    const std::string network = client->network();
    require(network.find('/') != std::string::npos);
    require(IpAddress::parse(client->toString()) == client);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    switch (data[0] % 3) {
    case 0: checkRecord(data + 1, size - 1); break;
    case 1: fillForm(data + 1, size - 1); break;
    default: resolveClient(data + 1, size - 1); break;
    }
    return 0;
}
