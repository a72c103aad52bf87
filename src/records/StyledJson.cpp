/*
 * Turns a JSON value into indented text by walking the tree and appending to one document string.
 * An array is first tested for the one-line form: its element texts are then collected in a list,
 * which the array's writer uses instead of walking the elements again. That list and the
 * collecting flag are shared by the whole walk, so a nested array may overwrite the list; this is
 * harmless because texts are collected just for arrays without filled containers inside. A
 * separate helper reads a single member as text.
 */
#include "records/StyledJson.h"

#include <memory>
#include <string>
#include <vector>

namespace StyledJson {

namespace {

// The layout of jsoncpp's StyledWriter, which the service's peers expect
// byte for byte (that writer is deprecated; the stream writer lays nested
// containers out differently). Scalars are formatted by jsoncpp itself.
class StyledLayout
{
public:
    // Builder, document and indent are reset first, so one object can write several values in
    // turn. The array list needs no reset because isMultiline clears it before use.
    std::string write(const Json::Value &root)
    {
        m_scalars = Json::StreamWriterBuilder();
        // An empty indentation makes jsoncpp write a scalar without line breaks of its own; the
        // layout comes from this class alone.
        m_scalars["indentation"] = "";
        // Text outside ASCII as \uXXXX (surrogate pairs above the BMP), as the peers expect.
        m_scalars["emitUTF8"] = false;
        m_document.clear();
        m_indent.clear();
        writeValue(root);
        m_document += '\n';
        return m_document;
    }

private:
    static constexpr unsigned kRightMargin = 74;
    static constexpr unsigned kIndentSize = 3;

    std::string scalar(const Json::Value &value) const
    {
        return Json::writeString(m_scalars, value);
    }

    void push(const std::string &text)
    {
        // Reached with a scalar or an empty container. While isMultiline measures an array, the
        // text must not reach the document, because the form of the array is not yet chosen.
        if (m_collectChildren)
            m_childValues.push_back(text);
        else
            m_document += text;
    }

    // Brings the document to the start of an indented line unless it already ends in a space. A
    // second call directly after an indent therefore adds nothing, which lets the "{" of an object
    // inside an array follow the indent that writeArray has just written.
    void writeIndent()
    {
        if (!m_document.empty()) {
            const char last = m_document.back();
            if (last == ' ')   // after "key : " the value stays on the line
                return;
            if (last != '\n')
                m_document += '\n';
        }
        m_document += m_indent;
    }

    void writeWithIndent(const std::string &text)
    {
        writeIndent();
        m_document += text;
    }

    void indent() { m_indent.append(kIndentSize, ' '); }
    // Needs a matching indent() before it: the size is unsigned and would wrap on an empty indent.
    void unindent() { m_indent.resize(m_indent.size() - kIndentSize); }

    void writeValue(const Json::Value &value)
    {
        switch (value.type()) {
        case Json::arrayValue:
            writeArray(value);
            return;
        case Json::objectValue:
            writeObject(value);
            return;
        default:
            push(scalar(value));
            return;
        }
    }

    void writeObject(const Json::Value &value)
    {
        const Json::Value::Members members = value.getMemberNames();
        if (members.empty()) {
            push("{}");
            return;
        }
        writeWithIndent("{");
        indent();
        for (size_t i = 0; i < members.size(); ++i) {
            // The key goes through the same scalar writer as string values, so it gets the same
            // quotes and escapes.
            writeWithIndent(scalar(Json::Value(members[i])));
            m_document += " : ";
            writeValue(value[members[i]]);
            if (i + 1 < members.size())
                m_document += ',';
        }
        unindent();
        writeWithIndent("}");
    }

    void writeArray(const Json::Value &value)
    {
        const Json::ArrayIndex size = value.size();
        if (size == 0) {
            push("[]");
            return;
        }
        if (!isMultiline(value)) {
            m_document += "[ ";
            for (Json::ArrayIndex i = 0; i < size; ++i) {
                if (i > 0)
                    m_document += ", ";
                m_document += m_childValues[i];
            }
            m_document += " ]";
            return;
        }
        writeWithIndent("[");
        indent();
        // Fixed before the loop, because writing a nested array refills m_childValues. It is true
        // when the elements were measured but came out too long for one line.
        const bool haveChildText = !m_childValues.empty();
        for (Json::ArrayIndex i = 0; i < size; ++i) {
            if (haveChildText) {
                writeWithIndent(m_childValues[i]);
            } else {
                // Needed for elements that do not indent themselves, such as scalars and one-line
                // arrays.
                writeIndent();
                writeValue(value[i]);
            }
            if (i + 1 < size)
                m_document += ',';
        }
        unindent();
        writeWithIndent("]");
    }

    // One line when every element is a scalar (or empty container) and the
    // line stays within the margin; the element texts are kept for it.
    bool isMultiline(const Json::Value &value)
    {
        const Json::ArrayIndex size = value.size();
        // 25 elements give 75 and go multiline without being measured; 24 give 72 and are measured
        // below.
        bool multiline = size * 3 >= kRightMargin;
        m_childValues.clear();
        for (Json::ArrayIndex i = 0; i < size && !multiline; ++i) {
            const Json::Value &child = value[i];
            multiline = (child.isArray() || child.isObject()) && !child.empty();
        }
        if (!multiline) {
            m_childValues.reserve(size);
            m_collectChildren = true;
            // Four characters for "[ " and " ]" and two for each ", ". Three texts of 20 give 4 +
            // 4 + 60 = 68, one line; three of 22 give 74, which already counts as too long. The
            // caller has handled size 0, so size - 1 cannot wrap.
            Json::ArrayIndex lineLength = 4 + (size - 1) * 2;
            for (Json::ArrayIndex i = 0; i < size; ++i) {
                writeValue(value[i]);
                lineLength += Json::ArrayIndex(m_childValues[i].length());
            }
            m_collectChildren = false;
            multiline = lineLength >= kRightMargin;
        }
        return multiline;
    }

    Json::StreamWriterBuilder m_scalars;
    std::string m_document;
    std::string m_indent;
    std::vector<std::string> m_childValues;
    bool m_collectChildren = false;
};

} // namespace

QString write(const Json::Value &value)
{
    StyledLayout layout;
    return QString::fromStdString(layout.write(value));
}

QString text(const Json::Value &object, const char *key)
{
    // A missing key reads as a null value, whose text is "". The object itself must be an object
    // or null, or jsoncpp throws here as well.
    return QString::fromStdString(object[key].asString());
}

} // namespace StyledJson
