// Tiled's habits in writing XML, followed so that Tiled saves our files again unchanged.
#include "tmx.h"

namespace {

// Works byte by byte, so UTF-8 sequences pass through whole; `a<b` becomes `a&lt;b`.
std::string Escaped(const std::string& text, bool attribute) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\t':
        // An XML reader turns a raw tab or line break inside an attribute into a space, so
        // attributes need the numeric form to keep it.
        out += attribute ? "&#9;" : "\t";
        break;
      case '\n':
        out += attribute ? "&#10;" : "\n";
        break;
      case '\r':
        out += attribute ? "&#13;" : "\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace

std::string XmlAttribute(const std::string& text) { return Escaped(text, true); }
std::string XmlText(const std::string& text) { return Escaped(text, false); }

std::string PropertiesXml(const Properties& properties, int indent) {
  // No properties means no element at all, not an empty pair of tags.
  if (properties.empty()) return "";
  // indent counts spaces and must not be negative, since the cast would make it huge.
  const std::string pad(static_cast<std::size_t>(indent), ' ');
  std::string out = pad + "<properties>\n";
  for (const auto& [name, property] : properties) {
    out += pad + " <property name=\"" + XmlAttribute(name) + "\"";
    // Tiled reads a property without a type as a string.
    if (!property.type.empty()) out += " type=\"" + property.type + "\"";
    // A value with a newline becomes element text, its line breaks kept raw; others go in the
    // value attribute.
    if (property.value.find('\n') != std::string::npos) {
      out += '>';
      out += XmlText(property.value);
      out += "</property>\n";
    } else {
      out += " value=\"" + XmlAttribute(property.value) + "\"/>\n";
    }
  }
  return out + pad + "</properties>\n";
}
