#pragma once
// The numbers of the FST format that the viewer reads itself: block types,
// the hierarchy's tags, and the scope and variable types it tells apart.

// Block types: each block is a type byte and a big-endian 64-bit length.
enum FstBlock : unsigned char {
    kFstHeaderBlock = 0,
    kFstChangesBlock = 1,
    kFstBlackoutBlock = 2,
    kFstGeometryBlock = 3,
    kFstHierarchyGzipBlock = 4,
    kFstChangesAliasBlock = 5,
    kFstHierarchyLz4Block = 6,
    kFstHierarchyLz4TwiceBlock = 7,  // LZ4 of LZ4
    kFstChangesAlias2Block = 8,
    kFstWrappedFile = 254,  // the whole file, gzip-compressed, follows
    kFstUnfinishedBlock = 255,
};

// Tags of the hierarchy's entries; a tag up to kFstLastVariableType is a
// variable of that type.
enum FstHierarchyTag : unsigned char {
    kFstLastVariableType = 29,
    kFstAttributeBegin = 252,
    kFstAttributeEnd = 253,
    kFstScope = 254,
    kFstUpscope = 255,
};

enum FstScopeType : unsigned char {
    kFstTaskScope = 1,
    kFstFunctionScope = 2,
    kFstVhdlProcedureScope = 13,
    kFstVhdlFunctionScope = 14,
};

enum FstVariableType : unsigned char {
    kFstRealVar = 3,
    kFstRealParameterVar = 4,
    kFstPortVar = 18,  // its length counts three digits a bit and two blanks
    kFstRealTimeVar = 20,
    kFstStringVar = 21,
    kFstShortRealVar = 29,
};
