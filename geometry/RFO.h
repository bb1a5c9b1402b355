#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "geometry/Matrix4f.h"
#include "geometry/StlModel.h"

class XmlElement;

// The project: named objects made of STL files, with a transform at each of
// the three levels. A file is cut and drawn with project × object × file.
//
// Every object and file carries an id, unique in the process and never reused,
// which is what the object tree and the selection keep: entries live by value
// in growing vectors, so an address would go stale, while an id either still
// names its entry or names nothing.

using ItemId = std::uint32_t;
constexpr ItemId NoItem = 0;

struct RFO_Transform3D {
    Matrix4f transform;  // identity by default

    // Fills the matrix from a "transform3D" element's "row" children; false
    // (with `error` set) when a child is not a "row".
    bool Read(const XmlElement& element, std::string& error);
    // Appends four "row" children to the element's "transform3D" child.
    void Write(XmlElement& parent) const;
};

struct RFO_File {
    RFO_Transform3D transform;
    std::string location;  // the STL file, relative to the project's folder
    std::string filetype;
    std::string material;
    StlModel stl;
    ItemId id = NoItem;
};

struct RFO_Object {
    std::string name;
    RFO_Transform3D transform;
    std::vector<RFO_File> files;
    ItemId id = NoItem;
};

class RFO {
public:
    std::vector<RFO_Object> objects;
    RFO_Transform3D transform;
    float version = 0.0f;
    std::string fileName;
    // Why the last Load failed, when it knows ("" after a load that worked).
    std::string loadError;

    // A new, empty project.
    void Clear();
    // Appends an object / a file of `object`, with a fresh id.
    RFO_Object& AddObject(const std::string& name);
    RFO_File& AddFile(RFO_Object& object, RFO_File file);
    // Gives every object and file that has no id yet a fresh one.
    void AssignIds();
    // The object or file with this id; null when none has it (any more).
    RFO_Object* FindObject(ItemId id);
    const RFO_Object* FindObject(ItemId id) const;
    RFO_File* FindFile(ItemId id, RFO_Object** owner = nullptr);
    const RFO_File* FindFile(ItemId id) const;
    // Reads a project file (".xml" appended when the name lacks it); the STL
    // files are not read. On failure the message goes to standard output, the
    // model keeps what was read before, and the result is false.
    bool Load(const std::string& fileName);
    // Reads every file's STL from folder + "/" + location (the location alone
    // for an empty folder, the working folder). False when any
    // could not be read; those stay empty.
    bool LoadStlFiles(const std::string& folder);
    // Writes the project file (".xml" appended when missing), replacing an
    // existing file only by a complete new one. False when it cannot be written.
    bool Save(const std::string& fileName) const;
    // Removes the object or file with this id; false when none has it.
    bool DeleteItem(ItemId id);

    // The name a file operation uses: ".xml" appended unless the name holds it.
    static std::string WithXmlExtension(const std::string& fileName);
};
