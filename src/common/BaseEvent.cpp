/*
 * Carries a command code and a payload from a sender to its receivers, and keeps a ledger of the
 * records whose addresses travel in that payload. Registering a record notes its address, type and
 * optional deleter; peeking, checking and claiming all go through one lookup that wants address
 * and type to match. Clones share the ledger, so a record claimed through one event is gone for
 * the others too.
 */
#include "common/BaseEvent.h"

#include "common/CLogManger.h"

#include <algorithm>
#include <vector>

struct BaseEvent::HeapCopies
{
    struct Entry
    {
        void* record = nullptr;
        const std::type_info* type = nullptr;
        Deleter deleter = nullptr; // null: lent, never deleted here
    };

    // Only records still held: a taken record is forgotten, so the allocator may hand its
    // address to a new record that registers again.
    std::vector<Entry> entries;

    HeapCopies() = default;
    HeapCopies(const HeapCopies&) = delete;
    HeapCopies& operator=(const HeapCopies&) = delete;

    ~HeapCopies()
    {
        for (const Entry& entry : entries) {
            if (entry.deleter)
                entry.deleter(entry.record);
        }
    }

    std::vector<Entry>::iterator find(qint64 address)
    {
        return std::find_if(entries.begin(), entries.end(),
                            [address](const Entry& entry) { return heapAddress(entry.record) == address; });
    }

    // The record held at the address with exactly that type, or null.
    static const Entry* held(const std::shared_ptr<HeapCopies>& copies, qint64 address,
                             const std::type_info& type)
    {
        if (address == 0 || !copies)
            return nullptr;
        const auto entry = copies->find(address);
        // Compares the type_info objects, not their addresses, as one type can have separate
        // type_info objects in different libraries.
        if (entry == copies->entries.end() || *entry->type != type)
            return nullptr;
        return &*entry;
    }
};

BaseEvent::BaseEvent(int code, const QByteArray& payload, const QString& receiverId,
                     const QString& senderId, const QList<qint64>& values, bool flag, bool async)
    : QEvent(EventType)
    , code(code)
    , payload(payload)
    , flag(flag)
    , senderId(senderId)
    , receiverId(receiverId)
    , async(async)
    , values(values)
{
}

BaseEvent::~BaseEvent() = default;

BaseEvent* BaseEvent::clone() const
{
    auto* copy = new BaseEvent(code, payload, receiverId, senderId, values, flag, async);
    copy->m_answered = m_answered;
    // Sharing the ledger keeps a single deleter per record. An event cloned before its first
    // registration has no ledger to share, so each side then starts its own.
    copy->m_heapCopies = m_heapCopies;
    return copy;
}

void BaseEvent::setAnswer(const QByteArray& answer)
{
    payload = answer;
    m_answered = true;
}

qint64 BaseEvent::registerRecord(void* record, const std::type_info& type, Deleter deleter)
{
    if (!record)
        return 0;
    if (!m_heapCopies)
        m_heapCopies = std::make_shared<HeapCopies>();
    const qint64 address = heapAddress(record);
    // The lookup goes by address alone, so the type and deleter of the first registration stay in
    // force.
    if (m_heapCopies->find(address) != m_heapCopies->entries.end()) {
        // Attaching twice would free twice.
        IMLOG_WARN << "event " << code << ": record attached twice" << "\n";
        return address;
    }
    m_heapCopies->entries.push_back({record, &type, deleter});
    return address;
}

void* BaseEvent::claimRecord(qint64 address, const std::type_info& type)
{
    const HeapCopies::Entry* entry = HeapCopies::held(m_heapCopies, address, type);
    // A lent record has no deleter and is refused, because the caller would wrap it in a
    // unique_ptr and delete what the sender still owns.
    if (!entry || !entry->deleter) {
        IMLOG_WARN << "event " << code << ": no heap copy to take at the given address" << "\n";
        return nullptr;
    }
    void* record = entry->record;
    // The entry must go, or ~HeapCopies would delete the record a second time. The pointer was
    // saved first because erase invalidates entry.
    m_heapCopies->entries.erase(m_heapCopies->find(address));
    return record;
}

const void* BaseEvent::findRecord(qint64 address, const std::type_info& type) const
{
    const HeapCopies::Entry* entry = HeapCopies::held(m_heapCopies, address, type);
    return entry ? entry->record : nullptr;
}

bool BaseEvent::holdsHeapCopy(qint64 address, const std::type_info& type) const
{
    const HeapCopies::Entry* entry = HeapCopies::held(m_heapCopies, address, type);
    return entry && entry->deleter;
}
