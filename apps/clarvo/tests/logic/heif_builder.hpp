/*
 * Serialises a described set of items, references and properties into one file: ftyp, then meta
 * and mdat in either order, then the trailer. A caller fills the public fields of HeifBuilder and
 * calls build(), which gets the tables from meta() and gathers the mdat data itself. The static
 * helpers write big-endian fields and box headers; heifProperty and the tests reuse box for boxes
 * of their own. The fields are not checked against each other, so a test can describe a broken
 * file as readily as a valid one.
 */
#pragma once
// Hand-made HEIF files for the engine's tests: the layouts the encoders do not write (metadata in
// idat, several extents, iloc v2 with 32-bit IDs, 64-bit offsets, meta after mdat, ...).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "byte_source.hpp"

namespace clarvo::testing {

// Tests fill this by position, as in {5, "grid", "", data, 1}, where the last value is the method.
// Keep the field order and add new fields at the end.
struct HeifItemSpec {
  std::uint32_t id = 0;
  std::string type;         // "hvc1", "Exif", "mime", ...
  std::string contentType;  // of a mime item
  Bytes data;
  int method = 0;                   // 0: in mdat; 1: in idat
  int extents = 1;                  // the data split into this many extents
  std::int64_t offsetBias = 0;      // added to the offsets written: points the entry elsewhere
  std::uint16_t dataReference = 0;  // 0: this file; else 1-based, into the builder's dref entries
  int infeVersion = -1;             // -1: the builder's
};

struct HeifDataReferenceSpec {
  std::string type = "url ";
  std::uint32_t flags = 1;  // 1: the data is in this file; else `location` names another
  std::string location;
};

struct HeifReferenceSpec {
  std::string type;
  std::uint32_t from = 0;
  std::vector<std::uint32_t> to;
};

struct HeifPropertySpec {
  std::uint32_t item = 0;
  std::vector<std::uint16_t> properties;  // 1-based, into the builder's property boxes
};

class HeifBuilder {
 public:
  std::string brand = "heic";
  int ilocVersion = 1;
  // Widths in bytes of the iloc fields. A width of 0 leaves the field out, and each has to fit the
  // four bits it gets in the iloc header.
  int offsetSize = 4, lengthSize = 4, baseOffsetSize = 0, indexSize = 0;
  int infeVersion = 2;
  int irefVersion = 0;
  int ipmaVersion = 0;
  int ipmaFlags = 0;
  bool metaAfterMdat = false;
  bool mdatLargeSize = false;
  // Writes size 0, which means that the box runs to the end of the file, so mdat has to come last:
  // meta or a trailer behind it would be read as its data. mdatLargeSize overrides this.
  bool mdatToEnd = false;
  std::uint32_t primary = 1;
  std::vector<HeifItemSpec> items;
  std::vector<HeifReferenceSpec> references;
  std::vector<Bytes> propertyBoxes;
  std::vector<HeifPropertySpec> associations;
  std::vector<HeifDataReferenceSpec> dataReferences;  // none: no dinf box
  Bytes trailer;                                      // bytes after the last box

  // The offsets in meta depend on the size of meta itself, so it is built twice: with 0 to learn
  // the size, then with the real position. Both have the same size because field widths come from
  // the settings, not from the offset values. With meta last, a four-letter brand gives a 24-byte
  // ftyp and a payload at 24 + 8 = 32.
  Bytes build() const {
    const Bytes probe = meta(0);
    const std::int64_t ftypSize = ftyp().size();
    const std::int64_t mdatHeader = mdatLargeSize ? 16 : 8;
    const std::int64_t mdatPayloadAt = metaAfterMdat
                                           ? ftypSize + mdatHeader
                                           : ftypSize + static_cast<std::int64_t>(probe.size()) + mdatHeader;
    const Bytes m = meta(mdatPayloadAt);
    Bytes payload;
    // Same items in the same order as the mdatPos count in meta(); if the two differed, offsets
    // would point into another item's data.
    for (const auto& item : items)
      if (item.method == 0) payload.insert(payload.end(), item.data.begin(), item.data.end());
    Bytes mdat;
    const std::uint64_t mdatSize = payload.size() + static_cast<std::uint64_t>(mdatHeader);
    if (mdatLargeSize) {
      // Size 1 says that the real size follows the type in 64 bits, hence the 16-byte header
      // above.
      put(mdat, 1, 4);
      put(mdat, "mdat");
      put(mdat, mdatSize, 8);
    } else {
      put(mdat, mdatToEnd ? 0 : mdatSize, 4);
      put(mdat, "mdat");
    }
    mdat.insert(mdat.end(), payload.begin(), payload.end());
    Bytes out = ftyp();
    const Bytes& first = metaAfterMdat ? mdat : m;
    const Bytes& second = metaAfterMdat ? m : mdat;
    out.insert(out.end(), first.begin(), first.end());
    out.insert(out.end(), second.begin(), second.end());
    out.insert(out.end(), trailer.begin(), trailer.end());
    return out;
  }

  // Big-endian, cut to the low bytes: 0x10001 in 2 bytes becomes 0x0001. A width of 0 writes
  // nothing. Beyond 8 bytes the leading ones are zero, as shifting a 64-bit value by 64 or more is
  // undefined.
  static void put(Bytes& out, std::uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(i < 8 ? static_cast<std::uint8_t>(v >> (8 * i)) : 0);
  }
  static void put(Bytes& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }
  // The size includes the 8 header bytes. The type has to be four characters, or the payload would
  // start in the wrong place.
  static Bytes box(std::string_view type, const Bytes& payload) {
    Bytes out;
    put(out, payload.size() + 8, 4);
    put(out, type);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
  }
  static Bytes fullBox(std::string_view type, int version, std::uint32_t flags, const Bytes& payload) {
    Bytes body;
    put(body, static_cast<std::uint64_t>(version), 1);
    put(body, flags, 3);
    body.insert(body.end(), payload.begin(), payload.end());
    return box(type, body);
  }

 private:
  Bytes ftyp() const {
    Bytes p;
    put(p, brand);
    put(p, 0, 4);
    put(p, "mif1");
    put(p, brand);
    return box("ftyp", p);
  }

  Bytes meta(std::int64_t mdatPayloadAt) const {
    Bytes hdlr;
    put(hdlr, 0, 4);
    put(hdlr, "pict");
    put(hdlr, 0, 12);
    put(hdlr, 0, 1);
    Bytes pitm;
    // pitm has no setting of its own: iloc version 2 also switches it to 32-bit IDs, here and in
    // its version below.
    put(pitm, primary, ilocVersion == 2 ? 4 : 2);
    Bytes iinf;
    put(iinf, items.size(), 2);
    for (const auto& item : items) {
      Bytes e;
      const int version = item.infeVersion >= 0 ? item.infeVersion : infeVersion;
      put(e, item.id, version == 3 ? 4 : 2);
      put(e, 0, 2);
      if (version < 2) {
        // No type: a name, then the content type and its encoding.
        put(e, 0, 1);
        put(e, item.contentType);
        put(e, 0, 1);
        put(e, 0, 1);
      } else {
        put(e, item.type);
        put(e, 0, 1);  // name
        if (item.type == "mime") {
          put(e, item.contentType);
          put(e, 0, 1);
        }
      }
      const Bytes infe = fullBox("infe", version, 0, e);
      iinf.insert(iinf.end(), infe.begin(), infe.end());
    }
    Bytes idat;
    Bytes iloc;
    put(iloc, static_cast<std::uint64_t>(offsetSize << 4 | lengthSize), 1);
    put(iloc, static_cast<std::uint64_t>(baseOffsetSize << 4 | indexSize), 1);
    const int idSize = ilocVersion == 2 ? 4 : 2;
    put(iloc, items.size(), idSize);
    std::int64_t mdatPos = mdatPayloadAt;
    for (const auto& item : items) {
      // An idat offset counts from the start of the idat payload, so it stays valid wherever meta
      // lands; an mdat offset counts from the start of the file.
      const std::int64_t start = item.method == 0 ? mdatPos : static_cast<std::int64_t>(idat.size());
      if (item.method == 0) {
        mdatPos += static_cast<std::int64_t>(item.data.size());
      } else {
        idat.insert(idat.end(), item.data.begin(), item.data.end());
      }
      put(iloc, item.id, idSize);
      // Version 0 has no such field, so its items have to stay in mdat: a reader would take an
      // idat offset for a file offset.
      if (ilocVersion >= 1) put(iloc, static_cast<std::uint64_t>(item.method), 2);
      put(iloc, item.dataReference, 2);
      // With a base, extent offsets count from it, so offsetSize may be 0 as long as the item has
      // one extent and no bias.
      const std::int64_t base = baseOffsetSize > 0 ? start : 0;
      put(iloc, static_cast<std::uint64_t>(base), baseOffsetSize);
      put(iloc, static_cast<std::uint64_t>(item.extents), 2);
      const std::int64_t size = static_cast<std::int64_t>(item.data.size());
      for (int k = 0; k < item.extents; ++k) {
        // Neighbouring extents round their common edge the same way, so there is no gap or
        // overlap: 35 bytes in 3 extents split at 11 and 23.
        const std::int64_t from = size * k / item.extents, to = size * (k + 1) / item.extents;
        if (ilocVersion >= 1) put(iloc, 0, indexSize);
        put(iloc, static_cast<std::uint64_t>(start + from - base + item.offsetBias), offsetSize);
        put(iloc, static_cast<std::uint64_t>(to - from), lengthSize);
      }
    }
    Bytes iref;
    for (const auto& ref : references) {
      Bytes r;
      put(r, ref.from, irefVersion == 0 ? 2 : 4);
      put(r, ref.to.size(), 2);
      for (const auto id : ref.to) put(r, id, irefVersion == 0 ? 2 : 4);
      const Bytes b = box(ref.type, r);
      iref.insert(iref.end(), b.begin(), b.end());
    }
    Bytes ipco;
    for (const auto& p : propertyBoxes) ipco.insert(ipco.end(), p.begin(), p.end());
    Bytes ipma;
    put(ipma, associations.size(), 4);
    for (const auto& a : associations) {
      put(ipma, a.item, ipmaVersion == 0 ? 2 : 4);
      put(ipma, a.properties.size(), 1);
      // Written as given, so the caller sets the essential flag in the top bit: property 2 is 0x82
      // in one byte, 0x8002 in two.
      for (const auto p : a.properties) put(ipma, p, (ipmaFlags & 1) ? 2 : 1);
    }
    Bytes iprp = box("ipco", ipco);
    const Bytes ipmaBox = fullBox("ipma", ipmaVersion, static_cast<std::uint32_t>(ipmaFlags), ipma);
    iprp.insert(iprp.end(), ipmaBox.begin(), ipmaBox.end());

    Bytes dref;
    put(dref, dataReferences.size(), 4);
    for (const auto& r : dataReferences) {
      Bytes location;
      if (!r.location.empty()) {
        put(location, r.location);
        put(location, 0, 1);
      }
      const Bytes entry = fullBox(r.type, 0, r.flags, location);
      dref.insert(dref.end(), entry.begin(), entry.end());
    }
    const Bytes dinf = dataReferences.empty() ? Bytes{} : box("dinf", fullBox("dref", 0, 0, dref));

    Bytes children;
    for (const Bytes& b :
         {fullBox("hdlr", 0, 0, hdlr), dinf, fullBox("pitm", ilocVersion == 2 ? 1 : 0, 0, pitm),
          fullBox("iinf", 0, 0, iinf), fullBox("iloc", ilocVersion, 0, iloc),
          references.empty() ? Bytes{} : fullBox("iref", irefVersion, 0, iref), box("iprp", iprp),
          idat.empty() ? Bytes{} : box("idat", idat)})
      children.insert(children.end(), b.begin(), b.end());
    return fullBox("meta", 0, 0, children);
  }
};

/// A property box of `type` with `payload`.
inline Bytes heifProperty(std::string_view type, std::string_view payload) {
  return HeifBuilder::box(type, Bytes(payload.begin(), payload.end()));
}

}  // namespace clarvo::testing
