#include "common/BaseEvent.h"

#include "common/CLogManger.h"

#include <vector>

struct BaseEvent::HeapCopies
{
    struct Entry
    {
        void* record = nullptr;
        const std::type_info* type = nullptr;
        Deleter deleter = nullptr; // null: lent, never deleted here
        bool taken = false;
    };

    std::vector<Entry> entries;

    HeapCopies() = default;
    HeapCopies(const HeapCopies&) = delete;
    HeapCopies& operator=(const HeapCopies&) = delete;

    ~HeapCopies()
    {
        for (const Entry& entry : entries) {
            if (!entry.taken && entry.deleter)
                entry.deleter(entry.record);
        }
    }

    Entry* find(qint64 address)
    {
        for (Entry& entry : entries) {
            if (heapAddress(entry.record) == address)
                return &entry;
        }
        return nullptr;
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
    if (m_heapCopies->find(address)) {
        // Attaching twice would free twice.
        IMLOG_WARN << "event " << code << ": record attached twice" << "\n";
        return address;
    }
    m_heapCopies->entries.push_back({record, &type, deleter, false});
    return address;
}

void* BaseEvent::claimRecord(qint64 address, const std::type_info& type)
{
    if (address == 0 || !m_heapCopies)
        return nullptr;
    HeapCopies::Entry* entry = m_heapCopies->find(address);
    if (!entry || entry->taken || !entry->deleter || *entry->type != type) {
        IMLOG_WARN << "event " << code << ": no heap copy to take at the given address" << "\n";
        return nullptr;
    }
    entry->taken = true;
    return entry->record;
}

const void* BaseEvent::findRecord(qint64 address, const std::type_info& type) const
{
    if (address == 0 || !m_heapCopies)
        return nullptr;
    const HeapCopies::Entry* entry = m_heapCopies->find(address);
    if (!entry || entry->taken || *entry->type != type)
        return nullptr;
    return entry->record;
}
