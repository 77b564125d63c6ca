#include "import/LineStretches.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "base/Encoding.h"
#include "base/Utf8Check.h"
#include "import/ReaderThreads.h"

namespace qorvane {
namespace {

// About this much per stretch: large enough that handing stretches over costs nothing next to
// the work in them, small enough that a few in hand stay well inside the processor's caches and
// the command's memory.
constexpr std::size_t kStretch = 1u << 20;
// A stretch's last line may run on this far past the stretch; a longer line ends the threads'
// part (a text of one huge line gains nothing from them anyway).
constexpr std::size_t kLongestLine = 1u << 20;
constexpr std::size_t kReadMore = 64u << 10;
constexpr std::size_t kCapacity = kStretch + 1 + kLongestLine + kReadMore;
// Below this the threads would cost more than they save.
constexpr std::uint64_t kWorthFrom = 8u << 20;

enum class Outcome { Lines, Last, NotUtf8, LongLine, ReadFailed, Threw };

struct Slot {
    std::unique_ptr<char[]> bytes{new char[kCapacity]};
    std::unique_ptr<LineFindings> found;
    std::uint64_t turn = 0; // the stretch this slot holds next
    bool ready = false;     // it holds stretch `turn`, worked on
    Outcome outcome = Outcome::Lines;
    std::uint64_t begin = 0; // where the stretch's lines start and end in the text
    std::uint64_t end = 0;
    std::size_t offset = 0; // where `begin` lies in `bytes`
    std::size_t linesBeyondAscii = 0;
    std::exception_ptr failure;

    std::string_view lines() const
    {
        return std::string_view(bytes.get() + offset, static_cast<std::size_t>(end - begin));
    }
};

class Stretches {
public:
    Stretches(ByteSource& source, std::uint64_t start, LineWork& work, unsigned threads)
        : m_source(source)
        , m_start(start)
        , m_work(work)
        , m_slots(threads * 4)
    {
        for (std::size_t k = 0; k < m_slots.size(); ++k) {
            m_slots[k].turn = k;
            m_slots[k].found = work.newFindings();
        }
        try {
            for (unsigned t = 0; t < threads; ++t)
                m_threads.push_back(startReaderThread([this] { runWorker(); }));
        } catch (const std::system_error&) {
            // Without all its threads the text is read in one pass instead.
            stopWorkers();
        }
    }

    ~Stretches() { stopWorkers(); }

    StretchesRead run(TextSink& sink)
    {
        std::uint64_t position = m_start;
        std::size_t beyondAscii = 0;
        if (m_threads.empty())
            return {ImportError::None, false, position, 0};
        for (std::uint64_t k = 0;; ++k) {
            Slot& slot = m_slots[k % m_slots.size()];
            {
                std::unique_lock lock(m_mutex);
                m_ready.wait(lock, [&] { return slot.ready; });
            }
            if (sink.stopRequested())
                return {ImportError::Stopped, true, position};
            switch (slot.outcome) {
            case Outcome::Threw:
                std::rethrow_exception(slot.failure);
            case Outcome::ReadFailed:
                return {ImportError::CannotRead, true, position};
            case Outcome::NotUtf8:
            case Outcome::LongLine:
                return {ImportError::None, false, position, beyondAscii};
            case Outcome::Lines:
            case Outcome::Last:
                // A stretch that does not start where the last one ended was read from a file
                // that changed meanwhile: the rest is read in order.
                if (slot.begin != position)
                    return {ImportError::None, false, position, beyondAscii};
                m_work.take(slot.lines(), *slot.found);
                position = slot.end;
                beyondAscii = std::min<std::size_t>(beyondAscii + slot.linesBeyondAscii,
                                                    TextDecoder::kLineEvidence);
                if (slot.outcome == Outcome::Last)
                    return {ImportError::None, true, position};
                break;
            }
            {
                std::lock_guard lock(m_mutex);
                slot.ready = false;
                slot.turn += m_slots.size();
            }
            m_free.notify_all();
        }
    }

private:
    ByteSource& m_source;
    const std::uint64_t m_start;
    LineWork& m_work;
    std::vector<Slot> m_slots;
    std::vector<std::jthread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_ready; // a slot holds its stretch
    std::condition_variable m_free;  // a slot was handed back, or the end
    std::uint64_t m_next = 0;        // the next stretch a worker takes
    std::uint64_t m_lastTurn = UINT64_MAX;
    bool m_stopped = false;

    void stopWorkers()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopped = true;
        }
        m_free.notify_all();
        m_threads.clear(); // joins them
    }

    void runWorker()
    {
        for (;;) {
            std::uint64_t k;
            Slot* slot;
            {
                std::unique_lock lock(m_mutex);
                if (m_stopped || m_next > m_lastTurn)
                    return;
                k = m_next++;
                slot = &m_slots[k % m_slots.size()];
                m_free.wait(lock, [&] { return m_stopped || (slot->turn == k && !slot->ready); });
                if (m_stopped)
                    return;
            }
            try {
                fill(*slot, k);
            } catch (...) {
                slot->failure = std::current_exception();
                slot->outcome = Outcome::Threw;
            }
            {
                std::lock_guard lock(m_mutex);
                slot->ready = true;
                // Past a stretch that ends the threads' part there is nothing more to take.
                if (slot->outcome != Outcome::Lines)
                    m_lastTurn = std::min(m_lastTurn, k);
            }
            m_ready.notify_one();
        }
    }

    /// Reads up to `want` bytes at `at` into `into`, all of them unless the text ends first.
    bool readFully(std::uint64_t at, char* into, std::size_t want, std::size_t& got)
    {
        got = 0;
        while (got < want) {
            std::size_t n = 0;
            if (m_source.readAt(at + got, into + got, want - got, n) != ImportError::None)
                return false;
            if (n == 0)
                break;
            got += n;
        }
        return true;
    }

    /// Stretch k holds the lines that start in [start + k * kStretch, start + (k + 1) *
    /// kStretch): its bounds are the first line starts at or after those two places, which the
    /// stretches on either side find alike.
    void fill(Slot& slot, std::uint64_t k)
    {
        const std::uint64_t nominal = m_start + k * kStretch;
        // One byte before a later stretch tells whether a line starts right at its place.
        const std::uint64_t from = k == 0 ? nominal : nominal - 1;
        char* bytes = slot.bytes.get();
        std::size_t length = 0;
        if (!readFully(from, bytes, kStretch + (k == 0 ? 0 : 1), length)) {
            slot.outcome = Outcome::ReadFailed;
            return;
        }
        bool ended = length < kStretch + (k == 0 ? 0 : 1);
        // The start: after the first line feed from the byte before this stretch's place.
        const void* startFeed = k == 0 ? nullptr : std::memchr(bytes, '\n', length);
        // The end: after the first line feed from the byte before the next stretch's place;
        // past the end of the text, the end of the text.
        std::size_t searchAt = static_cast<std::size_t>(nominal + kStretch - 1 - from);
        std::size_t endAt = length;
        while (!ended || searchAt < length) {
            if (searchAt < length) {
                if (const void* feed = std::memchr(bytes + searchAt, '\n', length - searchAt)) {
                    endAt = static_cast<std::size_t>(static_cast<const char*>(feed) - bytes) + 1;
                    break;
                }
                searchAt = length;
            }
            if (ended) {
                endAt = length;
                break;
            }
            if (length >= kCapacity - kReadMore) {
                slot.outcome = Outcome::LongLine;
                return;
            }
            std::size_t got = 0;
            if (!readFully(from + length, bytes + length, kReadMore, got)) {
                slot.outcome = Outcome::ReadFailed;
                return;
            }
            length += got;
            ended = got < kReadMore;
            endAt = length;
        }
        std::size_t offset = 0;
        if (k > 0) {
            // No line starts in this stretch's place: it is empty, and the one before holds
            // every line up to the next stretch's start.
            offset = startFeed
                         ? static_cast<std::size_t>(static_cast<const char*>(startFeed) - bytes) + 1
                         : endAt;
        }
        endAt = std::max(endAt, offset);
        slot.offset = offset;
        slot.begin = from + offset;
        slot.end = from + endAt;
        const std::string_view lines = slot.lines();
        if (!isUtf8(lines)) {
            slot.outcome = Outcome::NotUtf8;
            return;
        }
        m_work.find(lines, *slot.found);
        slot.linesBeyondAscii = linesBeyondAscii(lines, TextDecoder::kLineEvidence);
        slot.outcome = ended && endAt == length ? Outcome::Last : Outcome::Lines;
    }
};

unsigned workerCount()
{
    return std::min(std::thread::hardware_concurrency(), 4u);
}

} // namespace

bool worthStretches(std::uint64_t size)
{
    return size >= kWorthFrom && workerCount() >= 2;
}

StretchesRead readLineStretches(ByteSource& source, std::uint64_t start, TextSink& sink,
                                LineWork& work)
{
    Stretches stretches(source, start, work, std::max(workerCount(), 2u));
    return stretches.run(sink);
}

} // namespace qorvane
