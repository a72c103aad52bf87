#pragma once

#include <QString>
#include <QStringList>

#include <json/json.h>

// What one reading of a service answer keeps of its lists and texts: at most what the caller
// asked for (the page it asked, or a named bound of OutsideBounds where the caller pages by
// itself), and of a text what its view can use. Elements past the bound are never read.
// What was cut is logged once, when the reading ends (the object goes).
class AnswerCut
{
public:
    // reader names the reading in the log ("Class::method"); it must outlive the object.
    explicit AnswerCut(const char* reader);
    ~AnswerCut();
    AnswerCut(const AnswerCut&) = delete;
    AnswerCut& operator=(const AnswerCut&) = delete;

    // The first elements of an array: for (const Json::Value& e : cut.first(list, bound)).
    class Elements
    {
    public:
        class Iterator
        {
        public:
            Iterator(const Json::Value* list, Json::ArrayIndex index) : m_list(list), m_index(index) {}
            const Json::Value& operator*() const { return (*m_list)[m_index]; }
            Iterator& operator++()
            {
                ++m_index;
                return *this;
            }
            bool operator!=(const Iterator& other) const { return m_index != other.m_index; }

        private:
            const Json::Value* m_list;
            Json::ArrayIndex m_index;
        };

        Elements(const Json::Value* list, Json::ArrayIndex count) : m_list(list), m_count(count) {}
        Iterator begin() const { return Iterator(m_list, 0); }
        Iterator end() const { return Iterator(m_list, m_count); }
        Json::ArrayIndex size() const { return m_count; }

    private:
        const Json::Value* m_list;
        Json::ArrayIndex m_count;
    };

    // How many of size elements (of a list, or members of an object) are read: at most bound.
    qint64 keep(qint64 size, qint64 bound);
    // How many elements of list are read: at most bound (none for a bound below 1, and none
    // when list is no array).
    Json::ArrayIndex count(const Json::Value& list, qint64 bound);
    Elements first(const Json::Value& list, qint64 bound);
    // The same against a budget that several lists of one reading share (a tree's nodes):
    // what is kept is taken off *left.
    Json::ArrayIndex take(const Json::Value& list, qint64* left);
    // Whether one more element fits the budget; it is taken off *left when it does.
    bool takeOne(qint64* left);
    // text, cut to at most chars characters with "…" where it was cut (InertText::cut).
    QString text(const QString& text, int chars);
    // The text of object's key (ServiceJson::text), cut alike.
    QString text(const Json::Value& object, const char* key, int chars);

    // The texts (ServiceJson::valueText) of the first elements of object's array key.
    QStringList texts(const Json::Value& object, const char* key, qint64 bound);

    // Elements left unread and texts cut so far.
    qint64 elementsCut() const { return m_elementsCut; }
    int textsCut() const { return m_textsCut; }

private:
    const char* m_reader;
    int m_listsCut = 0;
    qint64 m_elementsCut = 0;
    qint64 m_elementsKept = 0;
    int m_textsCut = 0;
};
