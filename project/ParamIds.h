#pragma once
// The one table of the parameter ids: every input value of the two input trees, every group of
// them and every drawn item that a click edits has one. The same id keys the tree nodes, the
// input and editor rules, the tags of the drawn items and the last changed parameter of the
// project. The numbering is the program's own, neither a text id nor a property id. Kept free
// of other headers, so that Qt-free code can use the names.

#include <cstdint>

#define QUELVO_PARAMETER_TABLE(X)                                                                            \
    X(ConcreteMember, 10001)           /* concrete member (group) */                                         \
    X(ConcreteClass, 10002)            /* concrete class */                                                  \
    X(ConcreteCondition, 10003)        /* concrete condition (group) */                                      \
    X(CrackedConcrete, 10004)          /* cracked concrete */                                                \
    X(NonCrackedConcrete, 10005)       /* non-cracked concrete */                                            \
    X(EdgeDistances, 10006)            /* edge distances (group) */                                          \
    X(EdgeDistanceLeft, 10007)         /* edge distance c1, left */                                          \
    X(EdgeDistanceRight, 10008)        /* edge distance c2, right */                                         \
    X(EdgeDistanceBottom, 10009)       /* edge distance c3, bottom */                                        \
    X(EdgeDistanceTop, 10010)          /* edge distance c4, top */                                           \
    X(Anchors, 10011)                  /* anchors (group) */                                                 \
    X(SlottedHoles, 10012)             /* slotted holes (picture of the arrangement) */                      \
    X(ClearanceHolesMet, 10013)        /* clearance-hole diameters met */                                    \
    X(CentreSpacings, 10014)           /* centre spacings (group) */                                         \
    X(Reserved10015, 10015)            /* reserved */                                                        \
    X(Reserved10016, 10016)            /* reserved */                                                        \
    X(Reserved10017, 10017)            /* reserved */                                                        \
    X(Reserved10018, 10018)            /* reserved */                                                        \
    X(Reinforcement, 10019)            /* reinforcement (group) */                                           \
    X(EdgeReinforcement, 10020)        /* edge reinforcement (group) */                                      \
    X(SurfaceReinforcement, 10021)     /* close-meshed surface reinforcement */                              \
    X(CrackWidthLimitation, 10022)     /* crack-width limitation */                                          \
    X(AnchorPlate, 10023)              /* anchor plate (group) */                                            \
    X(PlateWidthY, 10024)              /* plate width b_y */                                                 \
    X(PlateWidthZ, 10025)              /* plate width b_z */                                                 \
    X(PlateThickness, 10026)           /* plate thickness t */                                               \
    X(Reserved10027, 10027)            /* reserved */                                                        \
    X(ConnectedProfile, 10028)         /* connected profile (group) */                                       \
    X(ProfileType, 10029)              /* profile type */                                                    \
    X(EccentricityY, 10030)            /* eccentricity e_y */                                                \
    X(EccentricityZ, 10031)            /* eccentricity e_z */                                                \
    X(Loads, 10032)                    /* loads (group) */                                                   \
    X(DesignLoads, 10033)              /* design loads (group) */                                            \
    X(DesignN, 10034)                  /* design axial force N_d */                                          \
    X(DesignVy, 10035)                 /* design shear V_y,d */                                              \
    X(DesignVz, 10036)                 /* design shear V_z,d */                                              \
    X(DesignMx, 10037)                 /* design torsion M_x,d */                                            \
    X(DesignMy, 10038)                 /* design moment M_y,d */                                             \
    X(DesignMz, 10039)                 /* design moment M_z,d */                                             \
    X(AnchorArrangement, 10040)        /* anchor arrangement (picture) */                                    \
    X(Reserved10041, 10041)            /* reserved */                                                        \
    X(WithoutEdgeReinforcement, 10042) /* without edge reinforcement */                                      \
    X(WithEdgeReinforcement, 10043)    /* with edge reinforcement */                                         \
    X(Reserved10044, 10044)            /* reserved */                                                        \
    X(MemberThickness, 10045)          /* member thickness h */                                              \
    X(SpacingSy1, 10046)               /* first anchor spacing sy1 */                                        \
    X(PlateMarginSyr1, 10047)          /* left plate margin syr1 (no node) */                                \
    X(PlateMarginSyr2, 10048)          /* right plate margin syr2 (no node) */                               \
    X(SpacingSy2, 10049)               /* second anchor spacing sy2 */                                       \
    X(SpacingSz1, 10050)               /* first anchor spacing sz1 */                                        \
    X(PlateMarginSzr1, 10051)          /* top plate margin szr1 (no node) */                                 \
    X(PlateMarginSzr2, 10052)          /* bottom plate margin szr2 (no node) */                              \
    X(SpacingSz2, 10053)               /* second anchor spacing sz2 */                                       \
    X(Reserved10054, 10054)            /* reserved */                                                        \
    X(Reserved10055, 10055)            /* reserved */                                                        \
    X(Reserved10056, 10056)            /* reserved */                                                        \
    X(Reserved10057, 10057)            /* reserved */                                                        \
    X(Reserved10058, 10058)            /* reserved */                                                        \
    X(Reserved10059, 10059)            /* reserved */                                                        \
    X(Reserved10060, 10060)            /* reserved */                                                        \
    X(Reserved10061, 10061)            /* reserved */                                                        \
    X(Reserved10062, 10062)            /* reserved */                                                        \
    X(Reserved10063, 10063)            /* reserved */                                                        \
    X(PermanentLoads, 10064)           /* permanent loads (group) */                                         \
    X(PermanentN, 10065)               /* permanent axial force N_g */                                       \
    X(PermanentVy, 10066)              /* permanent shear V_y,g */                                           \
    X(PermanentVz, 10067)              /* permanent shear V_z,g */                                           \
    X(PermanentMx, 10068)              /* permanent torsion M_x,g */                                         \
    X(PermanentMy, 10069)              /* permanent moment M_y,g */                                          \
    X(PermanentMz, 10070)              /* permanent moment M_z,g */                                          \
    X(VariableLoads, 10071)            /* variable loads (group) */                                          \
    X(VariableN, 10072)                /* variable axial force N_q */                                        \
    X(VariableVy, 10073)               /* variable shear V_y,q */                                            \
    X(VariableVz, 10074)               /* variable shear V_z,q */                                            \
    X(VariableMx, 10075)               /* variable torsion M_x,q */                                          \
    X(VariableMy, 10076)               /* variable moment M_y,q */                                           \
    X(VariableMz, 10077)               /* variable moment M_z,q */                                           \
    X(DesignValuesEntered, 10078)      /* design values entered */                                           \
    X(ExternalLoads, 10079)            /* external (characteristic) loads (group) */                         \
    X(EdgeDimensionC1, 10080)          /* dimension of the edge distance c1 (drawing) */                     \
    X(EdgeDimensionC2, 10081)          /* dimension of the edge distance c2 (drawing) */                     \
    X(EdgeDimensionC3, 10082)          /* dimension of the edge distance c3 (drawing) */                     \
    X(EdgeDimensionC4, 10083)          /* dimension of the edge distance c4 (drawing) */                     \
    X(ArrowDesignN, 10084)             /* load arrow of DesignN (drawing) */                                 \
    X(ArrowDesignVy, 10085)            /* load arrow of DesignVy (drawing) */                                \
    X(ArrowDesignVz, 10086)            /* load arrow of DesignVz (drawing) */                                \
    X(ArrowDesignMx, 10087)            /* load arrow of DesignMx (drawing) */                                \
    X(ArrowDesignMy, 10088)            /* load arrow of DesignMy (drawing) */                                \
    X(ArrowDesignMz, 10089)            /* load arrow of DesignMz (drawing) */                                \
    X(ArrowPermanentN, 10090)          /* load arrow of PermanentN (drawing) */                              \
    X(ArrowPermanentVy, 10091)         /* load arrow of PermanentVy (drawing) */                             \
    X(ArrowPermanentVz, 10092)         /* load arrow of PermanentVz (drawing) */                             \
    X(ArrowPermanentMx, 10093)         /* load arrow of PermanentMx (drawing) */                             \
    X(ArrowPermanentMy, 10094)         /* load arrow of PermanentMy (drawing) */                             \
    X(ArrowPermanentMz, 10095)         /* load arrow of PermanentMz (drawing) */                             \
    X(ArrowVariableN, 10096)           /* load arrow of VariableN (drawing) */                               \
    X(ArrowVariableVy, 10097)          /* load arrow of VariableVy (drawing) */                              \
    X(ArrowVariableVz, 10098)          /* load arrow of VariableVz (drawing) */                              \
    X(ArrowVariableMx, 10099)          /* load arrow of VariableMx (drawing) */                              \
    X(ArrowVariableMy, 10100)          /* load arrow of VariableMy (drawing) */                              \
    X(ArrowVariableMz, 10101)          /* load arrow of VariableMz (drawing) */                              \
    X(AnchorArrangementWhole, 10102)   /* anchor arrangement as a whole (drawing) */                         \
    X(NothingToRedraw, 10103)          /* nothing to redraw */                                               \
    X(AnchorBending, 10104)            /* consider anchor bending */                                         \
    X(PlateSteel, 10105)               /* anchor-plate steel */                                              \
    X(PlateShape, 10106)               /* plate shape (picture) */

namespace ParamId {
#define QUELVO_PARAMETER_ID(Name, Id) inline constexpr int32_t Name = Id;
QUELVO_PARAMETER_TABLE(QUELVO_PARAMETER_ID)
#undef QUELVO_PARAMETER_ID

// The last changed parameter that makes the drawing rebuild everything.
inline constexpr int32_t RedrawAll = -1;
} // namespace ParamId
