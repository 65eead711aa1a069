#pragma once
// Property objects and property lists of the data-object store (declarations follow).

class TUniversalObject;
class TCustomPropertyObject;
class TPropertyObject;
class TPropertyObject_Short;
class TPropertyList;
class TPropertyList_Short;
class TPr_Text;
class TPr_Text_Short;
class TPr_WideString_Short;
class TPr_Byte_Short;
class TPr_SmallInt;
class TPr_LongInt_Short;
class TPr_Single_Short;
class TPr_Double;
class TPr_Double_Short;
class TPr_Boolean;
class TPr_Boolean_Short;
class TPr_Stream_Short;
class TPr_DateTime_Short;
