/*
 * Decodes one object found through the object map: decodeObjectAt reads the object's size at its
 * offset, marks where the data, string and handle streams begin and end, checks that the object
 * names its own handle, and then reads extended data, the common entity or object part, and
 * finally the fields of its kind. The three BitReaders and the DecodedObject being filled travel
 * together in one ObjectContext, and every step reads on from where the step before it stopped, so
 * this order must be kept. Each BitOverrun is caught at the top and becomes the outcome's problem
 * text, with the object dropped.
 */
#include "host/dwg/object_stream.h"

#include "host/dwg/nearest_aci.h"
#include "host/dwg/object_kinds.h"
#include "vel/platform/text.h"

namespace vel::dwg {
namespace {

// Lineweights are stored as an index into the standard list; the last three are by layer, by
// block and the drawing's default.
int lineweightOfIndex(unsigned index) {
  // Index 7 gives 25, and index 23 gives 211. Index 29 gives -1, which readCommonEntity leaves out
  // of the groups. Index 30 gives -2. Every other index, including 24 to 28, gives -3.
  static constexpr int kWeights[] = {0,  5,  9,  13, 15, 18,  20,  25,  30,  35,  40,  50,
                                     53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};
  if (index < std::size(kWeights)) return kWeights[index];
  if (index == 29) return -1;
  if (index == 30) return -2;
  return -3;
}

void readReactorsAndDictionary(ObjectContext& c) {
  // The count comes from the data stream, but the handles it counts are read from the handle
  // stream. The bound stops a damaged count from driving a long loop.
  std::int32_t count = c.data.BL();
  // Each reference takes at least 8 bits of the handle stream.
  if (count < 0 || static_cast<std::size_t>(count) > c.handles.bitsLeft() / 8)
    throw BitOverrun("more reactors than the object can hold");
  // Before R2004 no flag is stored, so an extension dictionary handle is always read.
  bool noDictionary = c.format.r2004() && c.data.B();
  if (c.format.r2013()) c.data.B();  // binary data in the data store: not used by the model
  // The handle stream holds the reactors first and the dictionary after them, so these two steps
  // cannot swap.
  for (std::int32_t i = 0; i < count; ++i) c.object.reactors.push_back(c.ref());
  if (!noDictionary) c.object.xdictionary = c.ref();
}

// Decides, for fixed type numbers, whether the common entity part is read. It also decides whether
// a kind with no decoder still yields a skeleton.
bool fixedTypeIsEntity(int type) {
  return (type >= 0x01 && type <= 0x29) || (type >= 0x2C && type <= 0x2F) || type == 0x4A ||
         type == 0x4D || type == 0x4E || type == 0x1F2;
}

// For a class number with no class list or no matching class, it returns "type N" and leaves
// *entity untouched, so the caller's false stays and the object is skipped without a problem.
std::string kindName(const ObjectSource& source, int type, const ObjectKind** kind, bool* entity) {
  *kind = nullptr;
  if (type >= 500) {
    const DwgClass* cls = source.classes ? findClass(*source.classes, type) : nullptr;
    if (!cls) return "type " + std::to_string(type);
    *kind = kindOfClass(cls->dxfName);
    *entity = cls->entity;
    return cls->dxfName;
  }
  *kind = kindOfType(type);
  *entity = fixedTypeIsEntity(type);
  std::string_view name = fixedTypeName(type);
  return name.empty() ? "type " + std::to_string(type) : std::string(name);
}

}  // namespace

void readExtendedData(ObjectContext& c) {
  BitReader& d = c.data;
  DxfGroups& out = c.object.xdata;
  // Extended data is a series of blocks, each with a byte size and an application handle, and the
  // series ends at a size of 0.
  for (std::int16_t size = d.BS(); size != 0; size = d.BS()) {
    if (size < 0) throw BitOverrun("extended data with a negative size");
    std::uint64_t app = d.H().value;
    if (static_cast<std::size_t>(size) > d.bitsLeft() / 8)
      throw BitOverrun("extended data longer than its object");
    // The end is taken after the handle is read, so the size covers only the items.
    std::size_t end = d.bitPos() + static_cast<std::size_t>(size) * 8;
    out.nameOf(1001, app);
    while (d.bitPos() < end) {
      int code = d.RC();
      switch (code) {
        case 0:
          // From R2007 on, the text is UTF-16 with a length in units, and each unit needs 16 bits.
          if (c.format.r2007()) {
            std::uint16_t length = d.RS();
            std::u16string units(length, u'\0');
            if (length > d.bitsLeft() / 16) throw BitOverrun("extended text past its object");
            for (auto& u : units) u = static_cast<char16_t>(d.RS());
            out.text(1000, toUtf8(units));
          } else {
            std::uint16_t length = d.RS();
            d.RC();  // the text's code page: the drawing's own in practice
            out.text(1000, d.bytes(length));
          }
          break;
        case 2:
          // A nonzero byte closes a list and writes "}", while zero opens one and writes "{".
          out.text(1002, d.RC() ? "}" : "{");
          break;
        case 3:
        case 5: {
          std::uint64_t h = 0;
          // The eight bytes arrive most significant first, so the bytes 00 00 00 00 00 00 01 2A
          // give the handle 0x12A.
          for (int i = 0; i < 8; ++i) h = (h << 8) | d.RC();
          if (code == 3)
            out.nameOf(1003, h);
          else
            out.handle(1005, h);
          break;
        }
        case 4: {
          std::uint8_t length = d.RC();
          std::string bytes = d.bytes(length);
          // Binary chunks are written as uppercase hex, so the bytes 0x1F 0xA0 become "1FA0".
          static const char* hex = "0123456789ABCDEF";
          std::string text;
          for (unsigned char b : bytes) {
            text.push_back(hex[b >> 4]);
            text.push_back(hex[b & 15]);
          }
          out.text(1004, text);
          break;
        }
        case 10:
        case 11:
        case 12:
        case 13:
          // Item codes map to groups by adding 1000, so code 10 becomes group 1010.
          out.point(1000 + code, d.RD3());
          break;
        case 40:
        case 41:
        case 42:
          out.real(1000 + code, d.RD());
          break;
        case 70:
          // The cast keeps the sign, so a stored 0xFFFF comes out as -1.
          out.integer(1070, static_cast<std::int16_t>(d.RS()));
          break;
        case 71:
          out.integer(1071, static_cast<std::int32_t>(d.RL()));
          break;
        default:
          throw BitOverrun("extended data with an unknown item code " + std::to_string(code));
      }
    }
    // The next size is read from exactly the block's end, whatever the items consumed.
    d.seekBit(end);
  }
}

void readCommonEntity(ObjectContext& c) {
  BitReader& d = c.data;
  DecodedObject& o = c.object;
  // The graphic is skipped by its byte count. The count is 64 bits from R2010 on and 32 bits
  // before that.
  if (d.B()) {  // a proxy graphic: the model draws from the entity's own fields
    std::uint64_t bytes = c.format.r2010() ? d.BLL() : d.RL();
    if (bytes > d.bitsLeft() / 8) throw BitOverrun("entity graphic longer than its object");
    d.seekBit(d.bitPos() + static_cast<std::size_t>(bytes) * 8);
  }
  o.entityMode = static_cast<int>(d.BB());
  // Only mode 0 stores an owner handle. Mode 1 is written as group 67 = 1 below.
  if (o.entityMode == 0) o.owner = c.ref();
  readReactorsAndDictionary(c);
  if (!c.format.r2004()) {
    // Before R2004 a clear flag means the previous and next entity handles follow in the handle
    // stream.
    bool noLinks = d.B();
    if (!noLinks) {
      o.chained = true;
      o.previous = c.ref();
      o.next = c.ref();
    }
  }
  CmColor color = c.format.r2004() ? d.ENC() : d.CMC(false);
  // The colour book handle is read only so the handle stream stays in step with the fields after
  // it.
  std::uint64_t colorBook = color.hasBookHandle ? c.ref() : 0;
  (void)colorBook;
  double ltscale = d.BD();
  std::uint64_t layer = c.ref();
  unsigned ltypeFlags = d.BB();
  // Flags 1 and 2 stand for fixed names, and only flag 3 stores a linetype handle.
  std::uint64_t ltype = ltypeFlags == 3 ? c.ref() : 0;
  if (c.format.r2007()) {
    // As with the linetype, the value 3 means a handle follows, and it is read only to keep
    // position.
    if (d.BB() == 3) c.ref();  // material
    d.RC();                    // shadow flags
  }
  if (d.BB() == 3) c.ref();  // plot style
  if (c.format.r2010()) {
    for (int i = 0; i < 3; ++i)
      if (d.B()) c.ref();  // full, face and edge visual styles
  }
  bool invisible = (d.BS() & 1) != 0;
  int lineweight = lineweightOfIndex(d.RC());

  DxfGroups& out = c.out();
  out.text(100, "AcDbEntity");
  if (o.entityMode == 1) out.integer(67, 1);
  out.nameOf(8, layer);
  if (ltypeFlags == 1) out.text(6, "ByBlock");
  if (ltypeFlags == 2) out.text(6, "Continuous");
  if (ltypeFlags == 3) out.nameOf(6, ltype);
  // With a true colour, group 62 keeps the stored index when it is between 1 and 255. Otherwise it
  // takes nearestAci of the RGB value, for example when the index is 0 and the RGB is 0xFF0000.
  if (color.hasRgb)
    out.integer(62, color.index > 0 && color.index < 256 ? color.index : nearestAci(color.rgb));
  else if (color.index != 256)
    out.integer(62, color.index);
  if (color.hasRgb) out.integer(420, color.rgb);
  // Only transparency whose top byte is 3 is written, with its low byte kept, so 0x0300007F
  // becomes 0x0200007F.
  if (color.hasTransparency && (color.transparency >> 24) == 3)
    out.integer(440, static_cast<std::int32_t>(0x02000000u | (color.transparency & 0xFF)));
  if (lineweight != -1) out.integer(370, lineweight);
  // Defaults are left out: lineweight -1 and linetype scale 1.0.
  if (ltscale != 1.0) out.real(48, ltscale);
  if (invisible) out.integer(60, 1);
}

void readCommonObject(ObjectContext& c) {
  c.object.owner = c.ref();
  readReactorsAndDictionary(c);
}

ObjectOutcome decodeObjectAt(const ObjectSource& source, std::uint64_t handle,
                             std::int64_t offset) {
  ObjectOutcome outcome;
  outcome.kind = "?";
  const DwgFormat& f = source.format;
  try {
    // The offset is checked before any seek, so a bad map entry becomes a problem and not a read
    // outside the data.
    if (offset < 0 || static_cast<std::uint64_t>(offset) >= source.objects.size())
      throw BitOverrun("its offset is outside the object data");
    BitReader frame(source.objects);
    frame.seekBit(static_cast<std::size_t>(offset) * 8);
    // The size is in bytes and counts from after the size field itself. From R2010 on, it also
    // counts from after the handle stream's bit count.
    std::size_t size = frame.MS();
    std::size_t handleBits = f.r2010() ? static_cast<std::size_t>(frame.UMC()) : 0;
    std::size_t start = frame.bitPos();
    // The comparison divides the room left instead of multiplying the size, so a huge size cannot
    // overflow.
    if (size > (frame.bitEnd() - start) / 8) throw BitOverrun("its size runs past the object data");
    std::size_t end = start + size * 8;

    BitReader data(source.objects);
    data.seekBit(start);
    data.setBitEnd(end);
    int type = f.r2010() ? data.OT() : data.BS();
    std::size_t handleStart = 0;
    if (f.r2010()) {
      if (handleBits > size * 8) throw BitOverrun("its handle stream is larger than the object");
      // From R2010 on, the handle stream sits at the very end of the object, with its size given
      // in bits.
      handleStart = end - handleBits;
    } else {
      // Before R2010 a 32-bit count of data bits, measured from the object's start, marks where
      // the handles begin.
      std::size_t dataBits = data.RL();
      if (dataBits > size * 8) throw BitOverrun("its data is larger than the object");
      handleStart = start + dataBits;
    }
    const ObjectKind* kind = nullptr;
    bool entity = false;
    outcome.kind = kindName(source, type, &kind, &entity);
    // A non-entity kind with no decoder comes back with its name and an empty problem.
    if (!kind && !entity) return outcome;

    BitReader handles(source.objects);
    handles.seekBit(handleStart);
    handles.setBitEnd(end);
    // Ending the data stream at the handles keeps any overrun in the data from reading handle
    // bits.
    data.setBitEnd(handleStart);
    BitReader strings(source.objects);
    if (f.r2007()) {
      // From R2007 on, strings come from their own stream, which ends where the handles begin.
      // Before that, the data stream carries them, as the context built below shows.
      std::size_t at = stringStreamStart(strings, handleStart);
      strings.seekBit(at);
      strings.setBitEnd(handleStart);
    }

    DecodedObject object;
    object.handle = handle;
    object.kind = kind ? std::string(kind->dxfName) : outcome.kind;
    object.entity = kind ? kind->entity : entity;
    ObjectContext c{f, data, f.r2007() ? strings : data, handles, object};
    std::uint64_t own = data.H().value;
    // A mismatch means the map offset points at another object or at damage.
    if (own != handle) throw BitOverrun("it names itself " + std::to_string(own));
    readExtendedData(c);
    if (object.entity)
      readCommonEntity(c);
    else
      readCommonObject(c);
    // An entity without a decoder still says where it sits in its block's chain.
    if (!kind) {
      outcome.skeleton = std::move(object);
      return outcome;
    }
    // The kind's decoder continues in all three streams from where the common part stopped.
    kind->decode(c);
    outcome.object = std::move(object);
  } catch (const BitOverrun& e) {
    // Partly decoded fields are dropped, so a damaged object never reaches the drawing.
    outcome.object.reset();
    // Only the kind's own fields were beyond reach when the skeleton is whole.
    if (!outcome.skeleton) outcome.problem = e.what();
  }
  return outcome;
}

}  // namespace vel::dwg
