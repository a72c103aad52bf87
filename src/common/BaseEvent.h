#pragma once

#include <QByteArray>
#include <QEvent>
#include <QList>
#include <QString>

#include <memory>
#include <typeinfo>

// A record's address as it travels in a payload or in `values`: always all 64 bits.
inline qint64 heapAddress(const void* record)
{
    return static_cast<qint64>(reinterpret_cast<quintptr>(record));
}

// The one record of the event bus between the shell, the widget library and the plugins.
// Payloads are plain QDataStream sequences (stream defaults, no header).
//
// Records passed by address: the sender attaches its heap copy to the event and writes the
// returned address into the payload; the receiver takes it back with takeHeapCopy. The
// event owns every attached copy that nobody took, and frees it when the last event
// sharing it is gone (a posted event nobody received, a query nobody answered). An address
// the event does not know is never turned into a pointer.
//
// Queries: the receiver answers with setAnswer; the sender reads answerPayload, which is
// empty when nobody answered, so an unanswered query reads zero values, never its own
// request bytes.
class BaseEvent : public QEvent
{
public:
    static constexpr QEvent::Type EventType = QEvent::User;

    BaseEvent(int code, const QByteArray& payload, const QString& receiverId, const QString& senderId,
              const QList<qint64>& values, bool flag, bool async);
    ~BaseEvent() override;

    BaseEvent(const BaseEvent&) = delete;
    BaseEvent& operator=(const BaseEvent&) = delete;

    int code;
    QByteArray payload;
    bool flag;
    QString senderId;
    // "" addresses every loaded plugin but the sender.
    QString receiverId;
    // false: delivered at once, the sender deletes it; true: posted, Qt deletes it.
    bool async;
    // Empty, or exactly the one address the payload carries.
    QList<qint64> values;

    // A new event with the same seven members (a fresh QEvent, never posted). The copy
    // shares the attached heap copies: whichever event's receiver takes one first owns it.
    BaseEvent* clone() const;

    // Replaces the payload with the answer and marks the query answered.
    void setAnswer(const QByteArray& answer);
    bool isAnswered() const { return m_answered; }
    // The answer, or an empty array when no receiver answered.
    QByteArray answerPayload() const { return m_answered ? payload : QByteArray(); }

    // Takes ownership of a heap copy; returns its address for the payload (0 for null).
    template <class T>
    qint64 attachHeapCopy(T* record)
    {
        return registerRecord(record, typeid(T), [](void* p) { delete static_cast<T*>(p); });
    }

    // A record that stays its sender's: receivers may read it, nobody deletes it.
    template <class T>
    qint64 lendRecord(const T* record)
    {
        return registerRecord(const_cast<T*>(record), typeid(T), nullptr);
    }

    // The heap copy at the address, now owned by the caller; null for 0, for an address
    // this event does not carry, for another type, for a lent record, or when already taken.
    template <class T>
    std::unique_ptr<T> takeHeapCopy(qint64 address)
    {
        return std::unique_ptr<T>(static_cast<T*>(claimRecord(address, typeid(T))));
    }

    // Whether the address is a heap copy of type T that can still be taken (not a lent
    // record, not taken yet).
    template <class T>
    bool holdsHeapCopy(qint64 address) const
    {
        return holdsHeapCopy(address, typeid(T));
    }

    // Reads an attached or lent record without taking it; null as for takeHeapCopy.
    template <class T>
    const T* peekRecord(qint64 address) const
    {
        return static_cast<const T*>(findRecord(address, typeid(T)));
    }

private:
    using Deleter = void (*)(void*);
    struct HeapCopies;

    qint64 registerRecord(void* record, const std::type_info& type, Deleter deleter);
    void* claimRecord(qint64 address, const std::type_info& type);
    const void* findRecord(qint64 address, const std::type_info& type) const;
    bool holdsHeapCopy(qint64 address, const std::type_info& type) const;

    bool m_answered = false;
    std::shared_ptr<HeapCopies> m_heapCopies;
};
