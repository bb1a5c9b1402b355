// Reading STL files, binary and ASCII, into an StlModel.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <exception>
#include <memory>
#include <string>
#include <vector>
#include <sys/stat.h>

#include "common/Alerts.h"
#include "common/Diagnostics.h"
#include "common/ParallelFor.h"
#include "common/Prefault.h"
#include "common/RegularFile.h"
#include "common/StageTimes.h"
#include "geometry/DecimalFloat.h"
#include "geometry/StlModel.h"

namespace {

// Reads up to n bytes at offset; fewer only where the file ends or fails.
size_t ReadAt(int fd, unsigned char* out, size_t n, uint64_t offset);

// Bytes a reading thread takes at least.
constexpr size_t kMinBytesPerRead = size_t(1) << 20;

// The whole of an open file. Large files are read in slices side by side,
// each thread reading into memory it touches first.
class FileText {
public:
    explicit FileText(std::FILE* file)
    {
        struct stat st;
        const int fd = fileno(file);
        if (fstat(fd, &st) == 0 && st.st_size > 0) {
            const size_t size = static_cast<size_t>(st.st_size);
            m_data.reset(new char[size]);
            std::vector<uint8_t> whole(ChunkCount(size, HardwareThreads(), kMinBytesPerRead), 0);
            ParallelChunks(size, HardwareThreads(), kMinBytesPerRead, [&](size_t c, size_t begin, size_t end) {
                auto* out = reinterpret_cast<unsigned char*>(m_data.get()) + begin;
                whole[c] = ReadAt(fd, out, end - begin, begin) == end - begin;
            });
            unsigned char more;
            if (std::all_of(whole.begin(), whole.end(), [](uint8_t w) { return w != 0; }) &&
                ReadAt(fd, &more, 1, size) == 0) {
                m_size = size;
                return;
            }
        }
        // A file whose size changed while it was read, or that cannot say
        // its size: read from the start to the end, whatever that is now.
        std::string data;
        std::rewind(file);
        char chunk[1 << 16];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0)
            data.append(chunk, n);
        m_data.reset(new char[std::max<size_t>(1, data.size())]);
        std::memcpy(m_data.get(), data.data(), data.size());
        m_size = data.size();
    }

    const char* data() const { return m_data.get(); }
    size_t size() const { return m_size; }

private:
    std::unique_ptr<char[]> m_data;
    size_t m_size = 0;
};

// Lines are handed out as fgets with a 256-byte buffer would: at most 255
// characters, the line feed included when it fits. The first line of a text
// is handed out whole: exporters write the model's name there, sometimes at
// length, and its rest must not be taken for a line of its own. A reader may
// start at any line start of the text; its line numbers then count from there.
class LineReader {
public:
    explicit LineReader(const FileText& data, size_t from = 0) : m_data(data), m_pos(from), m_wholeFirstLine(from == 0) {}

    bool Next(const char*& begin, const char*& end)
    {
        if (m_pos >= m_data.size())
            return false;
        ++lineNumber;
        const char* start = m_data.data() + m_pos;
        const size_t left = m_data.size() - m_pos;
        size_t limit = std::min<size_t>(255, left);
        if (lineNumber == 1 && m_wholeFirstLine) {
            const void* firstEnd = std::memchr(start, '\n', left);
            const size_t length = firstEnd ? static_cast<size_t>(static_cast<const char*>(firstEnd) - start) : left;
            // A zero byte is no text: a binary header that starts with "solid"
            // keeps the limit, so its facets fail as text and are read as binary.
            if (std::memchr(start, '\0', length) == nullptr)
                limit = left;
        }
        const void* nl = std::memchr(start, '\n', limit);
        size_t len = nl ? static_cast<size_t>(static_cast<const char*>(nl) - start) + 1 : limit;
        begin = start;
        end = start + len;
        m_pos += len;
        return true;
    }

    size_t Size() const { return m_data.size(); }
    size_t Position() const { return m_pos; }
    unsigned long lineNumber = 0;

private:
    const FileText& m_data;
    size_t m_pos = 0;
    bool m_wholeFirstLine;
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

const char* SkipBlanks(const char* p, const char* end)
{
    while (p < end && IsBlank(*p))
        ++p;
    return p;
}

const char* SkipWord(const char* p, const char* end)
{
    while (p < end && !IsBlank(*p) && *p != '\0')
        ++p;
    return p;
}

// One "%e" conversion: blanks, then a number as strtof reads it.
bool ParseNumber(const char*& p, const char* end, float& out)
{
    p = SkipBlanks(p, end);
    return ParseDecimalFloat(p, end, out);
}

// "%*s %e %e %e": a word, then three numbers. Returns how many numbers were read.
int ParseWordAndThree(const char* p, const char* end, float v[3])
{
    p = SkipBlanks(p, end);
    const char* w = SkipWord(p, end);
    if (w == p)
        return 0;
    p = w;
    int count = 0;
    while (count < 3 && ParseNumber(p, end, v[count]))
        ++count;
    return count;
}

bool EqualNoCase(const char* a, size_t n, const char* word)
{
    size_t len = std::strlen(word);
    if (n != len)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != word[i])
            return false;
    return true;
}

// A binary facet: normal (ignored), three corners, attribute count (ignored).
constexpr size_t kFacetBytes = 50;

float ReadFloatLE(const unsigned char* p)
{
    uint32_t bits = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

Vector3f ReadVectorLE(const unsigned char* p)
{
    return {ReadFloatLE(p), ReadFloatLE(p + 4), ReadFloatLE(p + 8)};
}

bool IsFinite(const Vector3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// After the text reading failed: whether the file can be a binary STL whose
// header starts with "solid". Such a file is exactly as long as its facet
// count says, or holds bytes no text has (a facet count or a coordinate with a
// zero byte). Read as binary, a text file would give facets of garbage.
bool MayBeBinary(const std::string& filename)
{
    std::FILE* file = OpenRegularFile(filename);
    if (file == nullptr)
        return false;
    bool binary = false;
    unsigned char count[4];
    struct stat st;
    if (fstat(fileno(file), &st) == 0 && std::fseek(file, 80, SEEK_SET) == 0 &&
        std::fread(count, 1, 4, file) == 4) {
        const uint64_t announced = uint64_t(count[0]) | uint64_t(count[1]) << 8 | uint64_t(count[2]) << 16 |
                                   uint64_t(count[3]) << 24;
        binary = static_cast<uint64_t>(st.st_size) == 84 + kFacetBytes * announced;
    }
    std::rewind(file);
    char chunk[1 << 16];
    for (size_t got; !binary && (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
        binary = std::memchr(chunk, '\0', got) != nullptr;
    std::fclose(file);
    return binary;
}

// Facets a reading thread takes at least, and reads at a time.
constexpr size_t kMinFacetsPerChunk = 16384;
constexpr size_t kFacetsPerRead = 8192;

// Reads up to n bytes at offset; fewer only where the file ends or fails.
size_t ReadAt(int fd, unsigned char* out, size_t n, uint64_t offset)
{
    size_t got = 0;
    while (got < n) {
        const ssize_t r = pread(fd, out + got, n - got, static_cast<off_t>(offset + got));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        got += static_cast<size_t>(r);
    }
    return got;
}

}  // namespace

bool StlModel::Read(const std::string& filename, bool forceBinary)
{
    Clear();
    m_nonFiniteFacets = 0;
    Min = Vector3f(500, 500, 500);
    Max = Vector3f(-500, -500, -500);

    std::FILE* file = OpenRegularFile(filename);
    if (file == nullptr)
        return false;

    StageTimer reading(Stage::Read);
    std::vector<AxisFacet> axisFacets;
    bool axisFacetsKnown = false;
    try {
        char head[4] = {'s', 'o', 'l', 'i'};
        size_t got = std::fread(head, 1, 4, file);
        (void)got;  // a shorter file keeps the rest of "soli" in the buffer
        Min = Vector3f(1e8f, 1e8f, 1e8f);
        Max = Vector3f(-1e8f, -1e8f, -1e8f);

        // Text files start with "solid", in any case. A binary file whose header
        // happens to start so is read as binary after the text reading fails.
        if (EqualNoCase(head, 4, "soli") && !forceBinary) {
            std::fclose(file);
            file = OpenRegularFile(filename);
            bool error = true;
            if (file != nullptr) {
                error = ReadAscii(file);
                std::fclose(file);
                file = nullptr;
            }
            // Binary files may start with "solid" too, and a small one may hold
            // nothing the text reading stops at: read it as one from the start.
            if ((error || triangles.empty()) && MayBeBinary(filename) && Read(filename, true))
                return true;
            if (error) {
                Clear();
                ShowAlert("Error reading file: " + filename);
                return false;
            }
        } else {
            axisFacetsKnown = ReadBinary(file, axisFacets);
            std::fclose(file);
            file = nullptr;
        }
    } catch (const std::bad_alloc&) {
        // A model larger than this machine holds: say so rather than read a
        // part of it, and give the memory back before saying it.
        if (file != nullptr)
            std::fclose(file);
        std::vector<Triangle>().swap(triangles);
        Clear();
        ShowAlert("Error reading file: " + filename + " (out of memory)");
        return false;
    } catch (const std::exception& e) {
        if (file != nullptr)
            std::fclose(file);
        DiagWrite(std::string("Exception opening/reading file: ") + e.what() + "\n");
    }
    if (m_nonFiniteFacets > 0)
        DiagPrintf("Left out %zu %s with a corner that is not a finite number\n", m_nonFiniteFacets,
                   m_nonFiniteFacets == 1 ? "facet" : "facets");
    reading.Stop();

    StageTimer layingFlat(Stage::LayFlat);
    LayFlat(axisFacetsKnown ? &axisFacets : nullptr);
    Center = (Min + Max) / 2.0f;
    return true;
}

bool StlModel::ReadBinary(std::FILE* file, std::vector<AxisFacet>& axisFacets)
{
    axisFacets.clear();
    std::fseek(file, 0, SEEK_END);
    long size = std::ftell(file);
    std::fseek(file, 80, SEEK_SET);
    unsigned char countBytes[4];
    if (std::fread(countBytes, 1, 4, file) != 4)
        return true;  // too short to hold a facet count: no facets
    const uint32_t announced = uint32_t(countBytes[0]) | uint32_t(countBytes[1]) << 8 |
                               uint32_t(countBytes[2]) << 16 | uint32_t(countBytes[3]) << 24;
    const uint64_t present = size > 84 ? static_cast<uint64_t>(size - 84) / kFacetBytes : 0;
    const uint64_t count = std::min<uint64_t>(announced, present);
    if (count < announced)
        DiagPrintf("Binary STL announces %u facets but holds only %llu whole ones\n", announced,
                   static_cast<unsigned long long>(count));

    const unsigned threads = HardwareThreads();
    triangles.reserve(static_cast<size_t>(count));
    PrefaultForWriting(triangles.data(), static_cast<size_t>(count) * sizeof(Triangle), threads);
    triangles.resize(static_cast<size_t>(count));
    // Slices of the file are read and decoded side by side, each into its own
    // part of the mesh; the bounds of the slices are merged in file order,
    // which gives exactly the bounds one pass in file order would.
    const size_t chunks = ChunkCount(triangles.size(), threads, kMinFacetsPerChunk);
    std::vector<Vector3f> lows(chunks, Vector3f(1e8f, 1e8f, 1e8f)), highs(chunks, Vector3f(-1e8f, -1e8f, -1e8f));
    std::vector<size_t> decoded(chunks, 0), nonFinite(chunks, 0);
    std::vector<std::vector<AxisFacet>> axisParts(chunks);
    const int fd = fileno(file);
    ParallelChunks(triangles.size(), threads, kMinFacetsPerChunk, [&](size_t chunk, size_t begin, size_t end) {
        std::vector<unsigned char> buffer(kFacetBytes * kFacetsPerRead);
        StlModel bounds;  // only its box is used
        bounds.Min = lows[chunk];
        bounds.Max = highs[chunk];
        size_t done = begin;
        while (done < end) {
            const size_t batch = std::min(end - done, kFacetsPerRead);
            const size_t got = ReadAt(fd, buffer.data(), batch * kFacetBytes, 84 + done * kFacetBytes) / kFacetBytes;
            for (size_t k = 0; k < got; ++k) {
                Triangle& t = triangles[done + k];
                if (!bounds.DecodeFacet(buffer.data() + k * kFacetBytes, t))
                    ++nonFinite[chunk];
                // What laying flat asks of every facet, asked here while the
                // facet is at hand, so it need not visit the others again.
                t.axis = 6;
                const int axis = NormalAxis(t.N);
                if (axis >= 0)
                    axisParts[chunk].push_back({uint32_t(done + k), uint8_t(axis)});
            }
            done += got;
            if (got < batch)
                break;  // the file ended early: the facets after this one are missing
        }
        lows[chunk] = bounds.Min;
        highs[chunk] = bounds.Max;
        decoded[chunk] = done - begin;
    });

    size_t kept = 0, dropped = 0;
    for (size_t chunk = 0; chunk < chunks; ++chunk) {
        Widen(lows[chunk]);
        Widen(highs[chunk]);
        kept += decoded[chunk];
        dropped += nonFinite[chunk];
        for (const AxisFacet& f : axisParts[chunk])
            if (f.index < kept) axisFacets.push_back(f);
        if (kept < ChunkEnd(triangles.size(), chunks, chunk))
            break;  // a short read: the facets are whole only up to here
    }
    triangles.resize(kept);
    if (dropped == 0)
        return true;
    // Facets with a corner that is no finite number widened nothing; they go
    // now, in one pass that keeps the order of the rest. The indices of the
    // axis facets no longer hold: laying flat looks at every facet.
    axisFacets.clear();
    axisFacets.shrink_to_fit();
    const auto finite = std::remove_if(triangles.begin(), triangles.end(), [](const Triangle& t) {
        return !IsFinite(t.V1) || !IsFinite(t.V2) || !IsFinite(t.V3);
    });
    m_nonFiniteFacets += static_cast<size_t>(triangles.end() - finite);
    triangles.erase(finite, triangles.end());
    return false;
}

bool StlModel::DecodeFacet(const unsigned char* facet, Triangle& t)
{
    t.V1 = ReadVectorLE(facet + 12);
    t.V2 = ReadVectorLE(facet + 24);
    t.V3 = ReadVectorLE(facet + 36);
    t.N = (t.V2 - t.V1).cross(t.V3 - t.V1);
    t.N.normalize();
    if (!IsFinite(t.V1) || !IsFinite(t.V2) || !IsFinite(t.V3))
        return false;  // left out after the reading, without widening the box
    Widen(t.V1);
    Widen(t.V2);
    Widen(t.V3);
    return true;
}

namespace {

// What parsing a stretch of text found: its facets and box, and the notes
// to print, which wait until the stretches before have printed theirs.
struct AsciiPart {
    size_t begin = 0;    // where its first line starts
    size_t stopped = 0;  // where the first line it did not take starts
    unsigned long lines = 0;
    std::vector<Triangle> facets;
    StlModel box;  // only its box is used
    size_t nonFinite = 0;
    struct Note {
        unsigned long line;
        int corners;       // of a facet left out; -1 for an unknown word, which ends the reading
        std::string word;
    };
    std::vector<Note> notes;
    bool fatal = false;

    AsciiPart()
    {
        box.Min = Vector3f(1e8f, 1e8f, 1e8f);
        box.Max = Vector3f(-1e8f, -1e8f, -1e8f);
    }
    // Appends t and widens the box by its corners, unless a corner is not finite.
    void AddFacet(const Triangle& t)
    {
        if (!IsFinite(t.V1) || !IsFinite(t.V2) || !IsFinite(t.V3)) {
            ++nonFinite;
            return;
        }
        facets.push_back(t);
        box.Widen(t.V1);
        box.Widen(t.V2);
        box.Widen(t.V3);
    }
};

// Parses lines from the reader's position while they start before stop (the
// last facet may run past it), into part. Stops at an unknown first word.
void ParseAscii(LineReader& lines, size_t stop, AsciiPart& part)
{
    const char* begin;
    const char* end;
    while (lines.Position() < stop && lines.Next(begin, end)) {
        const char* p = SkipBlanks(begin, end);
        if (p == end || *p == '\0' || *p == '#' || *p == '!' || *p == '$')
            continue;
        const char* wordEnd = SkipWord(p, end);
        const size_t wordLen = static_cast<size_t>(wordEnd - p);

        if (EqualNoCase(p, wordLen, "facet")) {
            const unsigned long facetLine = lines.lineNumber;
            float n[3] = {0, 0, 0};
            Vector3f normal;
            if (ParseWordAndThree(wordEnd, end, n) == 3)
                normal = Vector3f(n[0], n[1], n[2]);
            lines.Next(begin, end);  // the outer-loop line

            Vector3f corners[3];
            int cornerCount = 0;
            while (lines.Next(begin, end)) {
                float v[3];
                if (ParseWordAndThree(begin, end, v) != 3)
                    break;  // the end-loop line ends the corners
                if (cornerCount < 3)
                    corners[cornerCount] = Vector3f(v[0], v[1], v[2]);
                ++cornerCount;
            }
            lines.Next(begin, end);  // the end-facet line

            if (cornerCount < 3) {
                part.notes.push_back({facetLine, cornerCount, std::string()});
                continue;
            }
            part.AddFacet(Triangle(normal, corners[0], corners[1], corners[2]));
        } else if (EqualNoCase(p, wordLen, "color") || EqualNoCase(p, wordLen, "solid") ||
                   EqualNoCase(p, wordLen, "endsolid")) {
            // A name runs to the end of its line, however long; a zero byte
            // is no text, and ends it.
            while (end[-1] != '\n' && std::memchr(begin, '\0', static_cast<size_t>(end - begin)) == nullptr &&
                   lines.Next(begin, end)) {
            }
            continue;
        } else {
            part.notes.push_back({lines.lineNumber, -1, std::string(p, wordLen)});
            part.fatal = true;
            break;
        }
    }
    part.stopped = lines.Position();
    part.lines = lines.lineNumber;
}

// Below this many bytes a text is parsed on one thread.
constexpr size_t kMinAsciiBytesPerPart = size_t(1) << 20;

// Where a part after the first may start: the first line at or after `from`
// (and before `to`) whose first word is "facet", or npos. A line start is
// one the whole parse also sees as such (any start after a line feed is).
size_t FacetLineFrom(const FileText& text, size_t from, size_t to)
{
    for (size_t at = from; at < to;) {
        const void* nl = std::memchr(text.data() + at, '\n', text.size() - at);
        if (nl == nullptr)
            return std::string::npos;
        at = static_cast<size_t>(static_cast<const char*>(nl) - text.data()) + 1;
        if (at >= to)
            return std::string::npos;
        const char* end = text.data() + std::min(text.size(), at + 255);
        const char* p = SkipBlanks(text.data() + at, end);
        const char* w = SkipWord(p, end);
        if (EqualNoCase(p, static_cast<size_t>(w - p), "facet"))
            return at;
    }
    return std::string::npos;
}

}  // namespace

bool StlModel::ReadAscii(std::FILE* file)
{
    const FileText text(file);
    // The text is cut into parts at facet lines and the parts parsed side by
    // side. Each part must end exactly where the next begins, as one parse
    // from the start would have it; a text where a part ran on into the next
    // (a facet missing its end lines just there) is parsed again in one piece.
    const unsigned threads = HardwareThreads();
    const size_t wanted = ChunkCount(text.size(), threads, kMinAsciiBytesPerPart);
    std::vector<size_t> starts{0};
    for (size_t c = 1; c < wanted; ++c) {
        const size_t at = FacetLineFrom(text, std::max(starts.back(), ChunkEnd(text.size(), wanted, c - 1)),
                                        ChunkEnd(text.size(), wanted, c));
        if (at != std::string::npos) starts.push_back(at);
    }
    std::vector<AsciiPart> parts(starts.size());
    auto parse = [&](size_t k) {
        LineReader lines(text, starts[k]);
        parts[k].begin = starts[k];
        parts[k].facets.reserve((k + 1 < starts.size() ? starts[k + 1] : text.size()) / 200 -
                                starts[k] / 200);  // a facet takes about 250 bytes of text
        ParseAscii(lines, k + 1 < starts.size() ? starts[k + 1] : text.size(), parts[k]);
    };
    ParallelFor(parts.size(), threads, parse);
    for (size_t k = 0; k + 1 < parts.size() && !parts[k].fatal; ++k)
        if (parts[k].stopped != parts[k + 1].begin) {
            parts.assign(1, AsciiPart());
            starts.assign(1, 0);
            parse(0);
            break;
        }

    size_t facets = 0;
    for (const AsciiPart& part : parts) {
        facets += part.facets.size();
        if (part.fatal) break;
    }
    triangles.reserve(facets);
    unsigned long lineBase = 0;
    for (const AsciiPart& part : parts) {
        for (const AsciiPart::Note& note : part.notes) {
            if (note.corners >= 0)
                DiagPrintf("STL facet on line %lu has %d corners; it is left out\n", lineBase + note.line,
                           note.corners);
            else
                DiagPrintf("\nSTLA_READ - Fatal error!\n  Unrecognized first word on line %lu: %.*s\n",
                           lineBase + note.line, static_cast<int>(note.word.size()), note.word.data());
        }
        if (part.fatal)
            return true;
        triangles.insert(triangles.end(), part.facets.begin(), part.facets.end());
        m_nonFiniteFacets += part.nonFinite;
        if (!part.facets.empty()) {
            Widen(part.box.Min);
            Widen(part.box.Max);
        }
        lineBase += part.lines;
    }
    return false;
}
