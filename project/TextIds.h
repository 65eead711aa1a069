#pragma once
// The one table of the text ids the program uses by name: the language texts (languages/texts)
// are keyed by these numbers (group * 10000 + n). The names are taken from the English texts;
// ids nobody uses need no name. Kept free of other headers, so that Qt-free code can use it.

#include <cstdint>

#define QUELVO_TEXT_TABLE(X)                                                                                 \
    X(A4, 20001)                                             /* A4 */                                        \
    X(Cancel, 20002)                                         /* Cancel */                                    \
    X(EdgeDistanceLeft, 20004)                               /* Edge distance left */                        \
    X(EdgeDistanceTop, 20005)                                /* Edge distance top */                         \
    X(EdgeDistanceRight, 20006)                              /* Edge distance right */                       \
    X(EdgeDistanceBottom, 20007)                             /* Edge distance bottom */                      \
    X(DistanceOfScrewFromFixture, 20009)                     /* Distance of screw from fixture ed... */      \
    X(CentreSpacings, 20011)                                 /* Centre spacings */                           \
    X(CentreSpacing, 20012)                                  /* Centre spacing */                            \
    X(Address, 20013)                                        /* Address */                                   \
    X(ExternalLoads, 20015)                                  /* External loads */                            \
    X(Active, 20016)                                         /* Active */                                    \
    X(CurrentDate, 20017)                                    /* Current date */                              \
    X(All, 20018)                                            /* All */                                       \
    X(SelectAll, 20019)                                      /* Select all */                                \
    X(General, 20020)                                        /* General */                                   \
    X(FixtureThickness, 20022)                               /* Fixture thickness */                         \
    X(FixtureThicknessRespThicknessOf, 20023)                /* Fixture thickness resp. thickness... */      \
    X(AnchorPlate, 20025)                                    /* Anchor plate */                              \
    X(AnchorPlateDimensions, 20026)                          /* Anchor plate dimensions */                   \
    X(NoteTheReinforcementRequiredTo, 20027)                 /* Note: The reinforcement required... */       \
    X(Annotations, 20028)                                    /* Annotations */                               \
    X(Formation, 20029)                                      /* Formation */                                 \
    X(ConnectedProfile, 20030)                               /* Connected profile */                         \
    X(SelectTypeOfConnectedProfile, 20031)                   /* Select type of connected profile */          \
    X(View, 20032)                                           /* View */                                      \
    X(InstallationTorque, 20033)                             /* Installation torque */                       \
    X(RecommendedInstallationTorque, 20034)                  /* recommended installation torque */           \
    X(ItemNumber, 20038)                                     /* Item number */                               \
    X(ArtNo, 20039)                                          /* Art. No. */                                  \
    X(ZoomToAnchorPlate, 20040)                              /* Zoom to anchor plate */                      \
    X(Author, 20041)                                         /* Author */                                    \
    X(OrderNumber, 20042)                                    /* Order number */                              \
    X(TotalCapacity, 20043)                                  /* Total capacity */                            \
    X(TotalCapacityDueToConcrete, 20044)                     /* Total capacity due to concrete fa... */      \
    X(TotalCapacityDueToConcreteEdgeFailure, 20045)          /* Total capacity due to concrete ed... */      \
    X(TotalCapacityDueToPullout, 20046)                      /* Total capacity due to pullout */             \
    X(TotalCapacityDueToInteraction, 20047)                  /* Total capacity due to interaction... */      \
    X(MaximumCapacity, 20049)                                /* Maximum capacity */                          \
    X(TotalCapacityDueToPryout, 20050)                       /* Total capacity due to pryout */              \
    X(TotalCapacityDueToSplitting, 20051)                    /* Total capacity due to splitting */           \
    X(TotalCapacityDueToSteel, 20052)                        /* Total capacity due to steel failure */       \
    X(TotalCapacityDueToSteelFailureShear, 20053)            /* Total capacity due to steel failu... */      \
    X(TotalCapacityDueToSteelFailureShearLeverArm, 20054)    /* Total capacity due to steel failu... */      \
    X(TotalCapacityDueToShear, 20055)                        /* Total capacity due to shear loading */       \
    X(TotalCapacityDueToTension, 20056)                      /* Total capacity due to tension loa... */      \
    X(Select, 20057)                                         /* Select */                                    \
    X(S235, 20058)                                           /* S235 */                                      \
    X(S355, 20059)                                           /* S355 */                                      \
    X(A4S235, 20060)                                         /* A4-S235 */                                   \
    X(A4S355, 20061)                                         /* A4-S355 */                                   \
    X(TypOfAnchorPlate, 20062)                               /* Typ of anchor plate */                       \
    X(Rectangle, 20063)                                      /* Rectangle */                                 \
    X(Circle, 20064)                                         /* Circle */                                    \
    X(Ellipse, 20065)                                        /* Ellipse */                                   \
    X(Rhombus, 20066)                                        /* Rhombus */                                   \
    X(Octagon, 20067)                                        /* Octagon */                                   \
    X(HexagonUpright, 20068)                                 /* Hexagon */                                   \
    X(HexagonWide, 20069)                                    /* Hexagon */                                   \
    X(AnchorSpacingSy1, 30001)                               /* Anchor spacing sy1 */                        \
    X(AnchorSpacingSyr1, 30002)                              /* Anchor spacing syr1 */                       \
    X(AnchorSpacingSyr2, 30003)                              /* Anchor spacing syr2 */                       \
    X(AnchorSpacingSy2, 30004)                               /* Anchor spacing sy2 */                        \
    X(ConstructionStage, 30005)                              /* Construction Stage */                        \
    X(Constructor, 30006)                                    /* Constructor */                               \
    X(BuildingMaterialClass, 30007)                          /* Building material class */                   \
    X(MemberThickness, 30008)                                /* Member thickness */                          \
    X(ConstructionProject, 30009)                            /* Construction project */                      \
    X(Processor, 30010)                                      /* Processor */                                 \
    X(Requirements, 30011)                                   /* Requirements */                              \
    X(RequirementsMet, 30012)                                /* requirements met? */                         \
    X(Exit, 30013)                                           /* Exit */                                      \
    X(Load, 30014)                                           /* Load */                                      \
    X(Comments, 30015)                                       /* Comments */                                  \
    X(DesignLoads, 30017)                                    /* Design loads */                              \
    X(Mxd, 30018)                                            /* Mxd */                                       \
    X(Myd, 30019)                                            /* Myd */                                       \
    X(Mzd, 30020)                                            /* Mzd */                                       \
    X(Nd, 30021)                                             /* Nd */                                        \
    X(Vyd, 30022)                                            /* Vyd */                                       \
    X(Vzd, 30023)                                            /* Vzd */                                       \
    X(DesignLoadValues, 30024)                               /* Design load values */                        \
    X(DesignValues, 30025)                                   /* Design values */                             \
    X(CalculationAccordingToTheCC, 30028)                    /* Calculation according to the CC-M... */      \
    X(Calculation, 30029)                                    /* Calculation */                               \
    X(Area, 30030)                                           /* Area */                                      \
    X(Concrete, 30032)                                       /* Concrete */                                  \
    X(ConcreteFailure, 30033)                                /* Concrete failure */                          \
    X(CrackedConreteTensionZone, 30034)                      /* cracked conrete (tension zone) */            \
    X(ConcreteClass, 30035)                                  /* Concrete class */                            \
    X(ConcreteEdgeFailure, 30036)                            /* Concrete edge failure */                     \
    X(NonCrackedConcreteVerifiedCompression, 30037)          /* non-cracked concrete (verified co... */      \
    X(Reinforcement, 30038)                                  /* Reinforcement */                             \
    X(Designation, 30040)                                    /* Designation */                               \
    X(Images, 30042)                                         /* Images */                                    \
    X(NominalDrillBitDiameter, 30043)                        /* Nominal drill bit diameter */                \
    X(DrillHoleDepth, 30044)                                 /* Drill hole depth */                          \
    X(Width, 30045)                                          /* Width */                                     \
    X(WidthOfAnchorPlateY, 30046)                            /* Width of anchor plate y */                   \
    X(WidthOfUserDefinedProfile, 30047)                      /* Width of user-defined profile */             \
    X(CloseMeshedSurfaceReinforcementIs, 30049)              /* Close meshed surface reinforcemen... */      \
    X(C2025, 40001)                                          /* C20/25 */                                    \
    X(CancelButton, 40005)                                   /* Cancel */                                    \
    X(CADLibrary, 40013)                                     /* CAD library */                               \
    X(AnchorSpacingSz1, 50001)                               /* Anchor spacing sz1 */                        \
    X(AnchorSpacingSzr1, 50002)                              /* Anchor spacing szr1 */                       \
    X(AnchorSpacingSzr2, 50003)                              /* Anchor spacing szr2 */                       \
    X(AnchorSpacingSz2, 50004)                               /* Anchor spacing sz2 */                        \
    X(Date, 50010)                                           /* Date */                                      \
    X(German, 50016)                                         /* German */                                    \
    X(Thickness, 50017)                                      /* Thickness */                                 \
    X(ThicknessOfFixture, 50018)                             /* Thickness of fixture */                      \
    X(ThicknessOfAnchorPlate, 50019)                         /* Thickness of anchor plate */                 \
    X(FlangeRespWallThicknessOf, 50020)                      /* Flange resp. wall thickness of us... */      \
    X(ThicknessOfIntermediateLayer, 50021)                   /* Thickness of intermediate layer */           \
    X(ThicknessOfNonLoadBearing, 50022)                      /* Thickness of non load-bearing lay... */      \
    X(Documents, 50024)                                      /* Documents */                                 \
    X(WouldYouLikeToSave, 50026)                             /* Would you like to save your chang... */      \
    X(Print, 50027)                                          /* Print */                                     \
    X(PrintOptions, 50028)                                   /* Print options */                             \
    X(PrintPreview, 50029)                                   /* Print preview */                             \
    X(PrintPreviewIsBeingProcessed, 50030)                   /* Print preview is being processed... */       \
    X(Anchor, 50031)                                         /* Anchor */                                    \
    X(AnchorAcceptable, 50032)                               /* Anchor acceptable */                         \
    X(AnchorOverloaded, 50033)                               /* Anchor overloaded */                         \
    X(AnchorBending, 50035)                                  /* Anchor bending */                            \
    X(ConsiderAnchorBending, 50036)                          /* consider anchor bending */                   \
    X(AnchorMm, 50038)                                       /* ø Anchor [mm] */                            \
    X(TheSelectedAnchorIsNot, 50043)                         /* The selected anchor is not suitable. */      \
    X(TheSelectedAnchorIsSuitable, 50044)                    /* The selected Anchor is suitable. */          \
    X(DesignActions, 50045)                                  /* Design actions */                            \
    X(ClearanceHoleDiameterMetQuestion, 50048)               /* Clearance hole diameter met? */              \
    X(TheClearanceHoleDiametersAccording, 50050)             /* The clearance hole diameters acco... */      \
    X(Diameter, 50051)                                       /* Diameter */                                  \
    X(IfTheFollowingRequirementsAre, 50053)                  /* If the following requirements are... */      \
    X(ClearanceHoleDiameterMetStatement, 50054)              /* Clearance hole diameter met */               \
    X(ClearanceHoleDiameterNotMet, 50055)                    /* Clearance hole diameter not met */           \
    X(DontShowAgain, 50058)                                  /* Don't show again */                          \
    X(EffectiveAnchorageDepth, 60001)                        /* effective anchorage depth */                 \
    X(ShowUserDefinedAnchors, 60002)                         /* Show user-defined anchors */                 \
    X(CustomProfile, 60003)                                  /* Custom profile */                            \
    X(InputInvalid, 60004)                                   /* Input invalid */                             \
    X(GradeOfRestraint, 60006)                               /* Grade of restraint */                        \
    X(BendingParameters, 60007)                              /* bending parameters */                        \
    X(Email, 60008)                                          /* Email */                                     \
    X(English, 60010)                                        /* English */                                   \
    X(ResultOverview, 60011)                                 /* Result overview */                           \
    X(Explanation, 60013)                                    /* Explanation */                               \
    X(GeneralCalculationError, 60014)                        /* General calculation error! */                \
    X(ErrorWhileInitialisingTheCalculation, 60015)           /* Error while initialising the calc... */      \
    X(InterspaceInstallationWithClampingNot, 60017)          /* Interspace installation with clam... */      \
    X(TheAnchorIsNotApproved, 60018)                         /* The anchor is not approved for cr... */      \
    X(TheAnchorIsNotApprovedForNon, 60019)                   /* The anchor is not approved for no... */      \
    X(TheRequiredThicknessOfThe, 60020)                      /* The required thickness of the anc... */      \
    X(NoAnchorsWereFound, 60021)                             /* No anchors were found. */                    \
    X(FileCouldNotBeSaved, 60022)                            /* File could not be saved! */                  \
    X(EuropeanTechnicalApproval, 60035)                      /* European Technical Approval */               \
    X(ExportAsPDF, 60038)                                    /* Export as PDF */                             \
    X(Eccentricity, 60039)                                   /* Eccentricity */                              \
    X(Ey, 60040)                                             /* ey */                                        \
    X(Ez, 60041)                                             /* ez */                                        \
    X(RequiredThicknessOfAnchorPlate, 60042)                 /* Required thickness of anchor plate */        \
    X(TheChosenThicknessOfThe, 60043)                        /* The chosen thickness of the ancho... */      \
    X(TheThicknessOfTheAnchor, 60044)                        /* The thickness of the anchor plate... */      \
    X(ETAGAnnexC, 60045)                                     /* ETAG - Annex C */                            \
    X(CloseMeshedSurfaceReinforcement, 60046)                /* Close meshed surface reinforcement */        \
    X(Fax, 70002)                                            /* Fax */                                       \
    X(File, 70003)                                           /* File */                                      \
    X(Finnish, 70005)                                        /* Finnish */                                   \
    X(Company, 70006)                                        /* Company */                                   \
    X(FirstPage, 70008)                                      /* First page */                                \
    X(Fl, 70009)                                             /* Fl */                                        \
    X(French, 70010)                                         /* French */                                    \
    X(WholeArea, 80001)                                      /* Whole area */                                \
    X(WholePage, 80002)                                      /* Whole page */                                \
    X(Geometry, 80003)                                       /* Geometry */                                  \
    X(StraightEdgeReinforcement, 80004)                      /* Straight edge reinforcement */               \
    X(SelectedAnchor, 80007)                                 /* Selected anchor */                           \
    X(QuelvoHomepage, 80008)                                 /* Quelvo Homepage */                           \
    X(GraphicInput, 80009)                                   /* Graphic input */                             \
    X(WholeMillimetres, 80010)                               /* whole millimetres */                         \
    X(NoThousandsSeparator, 80011)                           /* without thousands separator */               \
    X(Precision, 80012)                                      /* precision */                                 \
    X(CauseForceLibraryMissing, 80013)                       /* %s is missing from %s: the ancho... */       \
    X(CauseLibraryMissing, 80014)                            /* %s is missing from %s. */                    \
    X(CauseNoLibraryFolder, 80015)                           /* The installation names no folder... */       \
    X(CauseFileNotUsed, 80016)                               /* %s is not used. */                           \
    X(CauseNoVersionRecord, 80017)                           /* It carries no version record nam... */       \
    X(CauseInstalledUnderName, 80018)                        /* It is %s, installed under the na... */       \
    X(CauseNoCalcFunction, 80019)                            /* %s has no calculation function c... */       \
    X(CauseFailedOnObject, 80020)                            /* %s failed on object %s: */                   \
    X(CauseFailed, 80021)                                    /* %s failed: */                                \
    X(CauseAnswerUnreadable, 80022)                          /* the library's answer could not b... */       \
    X(CauseObjectNotWritten, 80023)                          /* the object could not be written ... */       \
    X(CauseNoReadableStream, 80024)                          /* the library left no readable str... */       \
    X(CauseStreamWithoutSize, 80025)                         /* the library's stream has no size */          \
    X(CauseStreamUnreadable, 80026)                          /* the library's stream could not b... */       \
    X(CauseObjectMissing, 80027)                             /* the object is missing */                     \
    X(CauseLibraryFailedWith, 80028)                         /* the library answered -1: %s */               \
    X(CauseLibraryFailedSilently, 80029)                     /* the library answered -1 without ... */       \
    X(CauseNoResultsWritten, 80030)                          /* %s answered without writing the ... */       \
    X(CauseNoResultsWrittenShort, 80031)                     /* %s: no results of the checks wri... */       \
    X(CauseRecordListsTwice, 80032)                          /* The installation record %s lists... */       \
    X(CauseRecordListsNone, 80033)                           /* The installation record %s lists... */       \
    X(CauseNotTheRecordedFile, 80034)                        /* It is not the %s that the instal... */       \
    X(CauseCodeWithoutText, 80035)                           /* %s answered %s, a code without a... */       \
    X(CauseAnchorTitle, 80036)                               /* Anchor %s "%s" */                            \
    X(CauseRecordInstalledKey, 80037)                        /* %s is not added: it carries key ... */       \
    X(CauseRecordRepeatsId, 80038)                           /* %s is not added: its id is that ... */       \
    X(CauseRecordOutsideDomains, 80039)                      /* %s is not added and not calculat... */       \
    X(CauseValueNotWhole, 80040)                             /* %s is held as another kind than ... */       \
    X(CauseValueNotDecimal, 80041)                           /* %s is held as another kind than ... */       \
    X(CauseValueOutside, 80042)                              /* %s = %s is outside %s */                     \
    X(CauseMissingValueOutside, 80043)                       /* %s = %s (missing) is outside %s */           \
    X(CauseValueName, 80044)                                 /* %s (id %s) */                                \
    X(CauseRecordMissing, 80045)                             /* The installation record %s is mi... */       \
    X(CauseRecordTooLarge, 80046)                            /* The installation record %s is la... */       \
    X(CauseRecordUnreadable, 80047)                          /* The installation record %s canno... */       \
    X(CauseRecordWithoutEntry, 80048)                        /* The installation record %s is em... */       \
    X(CauseRecordUnknownKey, 80049)                          /* %s is not added: it carries key ... */       \
    X(CauseValueOutsideRelation, 80050)                      /* %s = %s is outside %s for %s = %s */         \
    X(DrawingNeedsOpenGL, 80090)                             /* The drawing and the report's pictu... */     \
    X(DrawingDriverEndedStart, 80100)                        /* The graphics driver ended an ea... */        \
    X(DrawingSwitchedOff, 80101)                             /* The drawing and the report's pi... */        \
    X(OpenGLStartUnguarded, 80102)                           /* The program could not write the... */        \
    X(OpenGLTryAgainQuestion, 80103)                         /* Try the drawing with OpenGL aga... */        \
    X(DrawingCannotBeShown, 80104)                           /* The drawing cannot be shown: th... */        \
    X(RecoveryOffer, 80110)                                  /* An earlier start of the program... */        \
    X(RecoveryOfferNew, 80111)                               /* An earlier start of the program... */        \
    X(RecoveryNotWritten, 80112)                             /* No recovery copy of the change... */         \
    X(RecoveryCopySetAside, 80113)                           /* Recovery copies of this program... */        \
    X(RecoveryFileChanged, 80114)                            /* The file was changed after thes... */        \
    X(SaveOverChangedFile, 80115)                            /* The file %s was changed by anot... */        \
    X(RecoveryCopiesNotOffered, 80116)                       /* Recovery copies left by an inst... */        \
    X(RecoveryNotKept, 80117)                                /* No recovery copy: save to keep... */         \
    X(RecoveryNotKeptHint, 80118)                            /* No recovery copy of the change... */         \
    X(RecoveryCopiesOtherMachine, 80119)                     /* Recovery copies written by the ... */        \
    X(RecoveryCopiesNotRead, 80120)                          /* Recovery copies in %s could not... */        \
    X(RecoveryFileGone, 80121)                               /* The file is no longer there (an... */        \
    X(CauseCustomRecordsRefused, 80091)                      /* Not every anchor of %s is added: */          \
    X(CauseLibrarySays, 80092)                               /* %s gives as the cause: %s */                 \
    X(NothingToPrint, 80093)                                 /* There is nothing to print: */                \
    X(NothingToPrintNoAnchor, 80094)                         /* no anchor is selected. */                    \
    X(NothingToPrintInputInvalid, 80095)                     /* an input value is not valid; it i... */      \
    X(CauseNoDatabase, 80130)                                /* Could not find database. Please ... */       \
    X(CauseNoCalcModule, 80131)                              /* Could not find calculation modul... */       \
    X(CauseUntrustedInstallation, 80132)                     /* No library or catalogue of the i... */       \
    X(CauseProductFileRefused, 80133)                        /* The catalogue names the product f... */      \
    X(SaveFileChangedWhileAsked, 80134)                      /* The file %s was changed by ano... */         \
    X(SaveFileGone, 80135)                                   /* The file %s is no longer there... */         \
    X(SaveFolderGone, 80136)                                 /* The project cannot be saved as... */         \
    X(SaveThroughLink, 80137)                                /* %s is a link to %s: Yes writes... */         \
    X(NoPrinterInstalled, 80138)                             /* No printer is installed. */                  \
    X(ReportNotPrinted, 80139)                               /* The report could not be printe... */         \
    X(WidthInDirectionY, 90001)                              /* Width in direction y */                      \
    X(AnchorSpacingInDirectionY, 90002)                      /* Anchor spacing in direction y */             \
    X(DistanceAnchorAnchorPlateIn, 90003)                    /* Distance anchor - anchor plate in... */      \
    X(WidthInDirectionZ, 90004)                              /* Width in direction z */                      \
    X(AnchorSpacingInDirectionZ, 90005)                      /* Anchor spacing in direction z */             \
    X(DistanceAnchorAnchorPlateInDirectionZ, 90006)          /* Distance anchor - anchor plate in... */      \
    X(Pullout, 90007)                                        /* Pullout */                                   \
    X(ShowHideSpecificAnchorCategories, 90008)               /* Show/Hide specific anchor categories */      \
    X(ShowHideSpecificAnchorDiameters, 90009)                /* Show/Hide specific anchor diameters */       \
    X(ShowHideStainlessSteelAnchors, 90010)                  /* Show/Hide stainless steel anchors */         \
    X(ShowHideGalvanizedAnchors, 90011)                      /* Show/Hide galvanized anchors */              \
    X(HintShowUserDefinedAnchors, 90012)                     /* Show user-defined anchors */                 \
    X(UndercutAnchors, 90013)                                /* Undercut Anchors */                          \
    X(LengthOfUserDefinedProfile, 90014)                     /* Length of user-defined profile */            \
    X(OpenDocumentWithAssociatedProgram, 90015)              /* Open document with associated pro... */      \
    X(SelectAllAnchors, 90016)                               /* Select all anchors */                        \
    X(SelectNoAnchors, 90017)                                /* Select no anchors */                         \
    X(ChangeProgramLanguage, 90018)                          /* Change program language */                   \
    X(TheUseOfBaseplatesWith, 90019)                         /* The use of baseplates with 3 or 6... */      \
    X(TheOverturningMomentIsCarried, 90020)                  /* The overturning moment is carried... */      \
    X(TheOverturningMomentIsCarriedByThe, 90021)             /* The overturning moment is carried... */      \
    X(TheOverturningMomentIsPartly, 90022)                   /* The overturning moment is partly... */       \
    X(ThicknessOfANonLoad, 90023)                            /* Thickness of a non load bearing i... */      \
    X(TheFollowingAssumptionsAreMade, 90025)                 /* The following assumptions are mad... */      \
    X(TheSelectedBuildingMaterialClass, 90026)               /* - The selected building material... */       \
    X(AllOfTheAnchorsIn, 90027)                              /* - all of the anchors in a group a... */      \
    X(TheAnchorPlateRemainsEven, 90028)                      /* - The anchor plate remains even d... */      \
    X(InformationRegardingCalculation, 90029)                /* Information regarding calculation */         \
    X(HoldTheLeftMouseButton, 90030)                         /* Hold the left mouse button down t... */      \
    X(ToRotateMoveTheMouse, 90031)                           /* To rotate move the mouse with the... */      \
    X(ZoomWithMouseWheelMove, 90032)                         /* Zoom with mouse wheel; Move with... */       \
    X(TheFollowingDocumentsAreReferenced, 90033)             /* The following documents are refer... */      \
    X(ETAApproval, 90034)                                    /* - ETA approval */                            \
    X(TheVerificationOfTheLocal, 90035)                      /* The verification of the local tra... */      \
    X(TheDesignIsBasedOn, 90036)                             /* The design is based on numerous a... */      \
    X(AnchorLengthInConcrete, 90039)                         /* Anchor length in concrete */                 \
    X(ZoomAll, 90040)                                        /* Zoom all */                                  \
    X(ZoomWindow, 90041)                                     /* Zoom window */                               \
    X(ZoomIn, 90042)                                         /* Zoom in */                                   \
    X(ZoomOut, 90043)                                        /* Zoom out */                                  \
    X(ZoomOriginal, 90044)                                   /* Zoom original */                             \
    X(Pan, 90045)                                            /* Pan */                                       \
    X(Rotation, 90046)                                       /* Rotation */                                  \
    X(ZoomAnchorPlate, 90047)                                /* Zoom anchor plate */                         \
    X(ZoomPrevious, 90048)                                   /* Zoom previous */                             \
    X(TheCalculationOfTheRequired, 90049)                    /* The calculation of the required a... */      \
    X(AsPerETAGAnnexC, 90050)                                /* As per ETAG, Annex C (5.2), the c... */      \
    X(BecauseOfTheMissingInformation, 90051)                 /* Because of the missing informatio... */      \
    X(HCR, 90052)                                            /* HCR */                                       \
    X(ShowHideHCRAnchors, 90053)                             /* Show/Hide HCR anchors */                     \
    X(Info, 100003)                                          /* Info */                                      \
    X(DesignValuesOnProgramConsiders, 100004)                /* Design values On: Program conside... */      \
    X(ListOfAvailableAnchorsRight, 100005)                   /* List of available anchors: Right-... */      \
    X(InfoWindow, 100006)                                    /* Info-Window */                               \
    X(DoubleClickAnAnchorTo, 100007)                         /* Double click an anchor to show th... */      \
    X(DeadLoadsAreMultipliedWith, 100008)                    /* Dead loads are multiplied with a... */       \
    X(LifeLoadsAreMultipliedWith, 100009)                    /* Life loads are multiplied with a... */       \
    X(Interaction, 100010)                                   /* Interaction */                               \
    X(InternetUpdate, 100011)                                /* Internet Update */                           \
    X(ConcreteStrengthAccordingToEN, 100012)                 /* Concrete strength according to EN... */      \
    X(CrackedConcreteEGAt, 100013)                           /* Cracked concrete: e.g. at midspan... */      \
    X(VerifiedCompressionZoneIfL, 100014)                    /* Verified compression zone if σL +... */     \
    X(Yes, 110001)                                           /* Yes */                                       \
    X(NoLoadsSpecified, 120002)                              /* no loads specified */                        \
    X(SelectNone, 120003)                                    /* Select none */                               \
    X(KeyAlt, 120005)                                        /* Alt */                                       \
    X(KeyBackspace, 120006)                                  /* Backspace */                                 \
    X(KeyCtrl, 120007)                                       /* Ctrl */                                      \
    X(KeyDel, 120008)                                        /* Del */                                       \
    X(KeyDown, 120009)                                       /* Down */                                      \
    X(KeyEnd, 120010)                                        /* End */                                       \
    X(KeyReturn, 120011)                                     /* Return */                                    \
    X(KeyEsc, 120012)                                        /* Esc */                                       \
    X(KeyHome, 120013)                                       /* Home */                                      \
    X(KeyInsert, 120014)                                     /* Insert */                                    \
    X(KeyLeft, 120015)                                       /* Left */                                      \
    X(KeyPageDown, 120016)                                   /* Page Down */                                 \
    X(KeyPageUp, 120017)                                     /* Page Up */                                   \
    X(KeyRight, 120018)                                      /* Right */                                     \
    X(KeyShift, 120019)                                      /* Shift */                                     \
    X(KeySpace, 120020)                                      /* Space */                                     \
    X(KeyTab, 120021)                                        /* Tab */                                       \
    X(KeyUp, 120022)                                         /* Up */                                        \
    X(Clamping, 120023)                                      /* clamping */                                  \
    X(IndividualResult, 120025)                              /* Individual result */                         \
    X(NoProfile, 120026)                                     /* No profile */                                \
    X(CompactPrintout, 120027)                               /* compact printout */                          \
    X(CombinedTensionAndShearLoads, 120028)                  /* Combined tension and shear loads */          \
    X(Length, 130001)                                        /* Length */                                    \
    X(WidthOfAnchorPlateZ, 130002)                           /* Width of anchor plate z */                   \
    X(LastPage, 130004)                                      /* Last page */                                 \
    X(OfDrilledHoleMm, 130006)                               /* ø of drilled hole [mm] */                   \
    X(LatestFiles, 130007)                                   /* latest files */                              \
    X(Lithuanian, 130008)                                    /* Lithuanian */                                \
    X(Material, 140001)                                      /* Material */                                  \
    X(TheFollowingRequirementsAreMet, 140003)                /* The following requirements are met: */       \
    X(FixtureMadeOfMetal, 140004)                            /* - Fixture made of metal */                   \
    X(FixtureRestsFullyAgainstThe, 140005)                   /* - Fixture rests fully against the... */      \
    X(FixtureRestsFullyAgainstAnchor, 140006)                /* - Fixture rests fully against anchor */      \
    X(ButtonAbort, 140015)                                   /* &Cancel */                                   \
    X(ButtonAll, 140016)                                     /* &All */                                      \
    X(ButtonCancel, 140017)                                  /* Cancel */                                    \
    X(CaptionConfirmation, 140018)                           /* Confirmation */                              \
    X(CaptionError, 140019)                                  /* Error */                                     \
    X(ButtonHelp, 140020)                                    /* &Help */                                     \
    X(ButtonIgnore, 140021)                                  /* &Ignore */                                   \
    X(CaptionInformation, 140022)                            /* Information */                               \
    X(ButtonNo, 140023)                                      /* &No */                                       \
    X(ButtonNoToAll, 140024)                                 /* &All No */                                   \
    X(ButtonOk, 140025)                                      /* Ok */                                        \
    X(ButtonRetry, 140026)                                   /* &Retry */                                    \
    X(CaptionWarning, 140027)                                /* Warning */                                   \
    X(ButtonYes, 140028)                                     /* &Yes */                                      \
    X(ButtonYesToAll, 140029)                                /* A&ll Yes */                                  \
    X(WithEdgeReinforcement, 140032)                         /* With edge reinforcement */                   \
    X(SplittingVerificationNotRequired, 150002)              /* Splitting verification not required. */      \
    X(AReinforcementIsPresentThat, 150003)                   /* A reinforcement is present that l... */      \
    X(Name, 150004)                                          /* Name */                                      \
    X(No, 150005)                                            /* No */                                        \
    X(NewProject, 150007)                                    /* New project */                               \
    X(NextPage, 150013)                                      /* Next page */                                 \
    X(NumericInput, 150014)                                  /* Numeric input */                             \
    X(Nr, 150015)                                            /* nr. */                                       \
    X(Open, 160001)                                          /* Open */                                      \
    X(Without, 160002)                                       /* without */                                   \
    X(WithoutEdgeReinforcement, 160003)                      /* Without edge reinforcement */                \
    X(OK, 160004)                                            /* OK */                                        \
    X(OptimalColumnWidth, 160005)                            /* Optimal column width */                      \
    X(Engineer, 170011)                                      /* Engineer */                                  \
    X(RestorePosition, 170014)                               /* restore position */                          \
    X(PreviousPage, 170015)                                  /* Previous page */                             \
    X(SectionRotated, 170017)                                /* Section rotated */                           \
    X(SectionRotatedBy90, 170018)                            /* Section rotated by 90° */                   \
    X(SectionDatabase, 170019)                               /* Section database */                          \
    X(SectionName, 170020)                                   /* Section name */                              \
    X(Project, 170021)                                       /* Project */                                   \
    X(ProjectData, 170022)                                   /* project data */                              \
    X(PrintProjectData, 170023)                              /* Print project data */                        \
    X(ConcreteFailureOnTheSide, 170024)                      /* Concrete failure on the side oppo... */      \
    X(Polish, 170025)                                        /* Polish */                                    \
    X(HollowSquare, 180001)                                  /* Hollow square */                             \
    X(ShearLoadWithLeverArm, 180002)                         /* Shear load with lever arm */                 \
    X(ShearLoads, 180003)                                    /* Shear loads */                               \
    X(EdgeLeft, 190001)                                      /* Edge left */                                 \
    X(EdgeTop, 190002)                                       /* Edge top */                                  \
    X(EdgeRight, 190003)                                     /* Edge right */                                \
    X(EdgeBottom, 190004)                                    /* Edge bottom */                               \
    X(EdgeDistances, 190005)                                 /* Edge distances */                            \
    X(EdgeDistancesTooSmall, 190006)                         /* Edge distances too small */                  \
    X(EdgeReinforcement, 190008)                             /* Edge reinforcement */                        \
    X(CloselySpacedStirrups, 190009)                         /* closely spaced stirrups */                   \
    X(HollowRectangle, 190010)                               /* Hollow rectangle */                          \
    X(ErrorInRegistry, 190011)                               /* Error in Registry */                         \
    X(RelevantEdgeDistances, 190012)                         /* relevant edge distances */                   \
    X(ResM, 190013)                                          /* ResM */                                      \
    X(ResN, 190014)                                          /* ResN */                                      \
    X(ResV, 190015)                                          /* ResV */                                      \
    X(HereYouCanEnterWhether, 190016)                        /* Here you can enter whether reinfo... */      \
    X(ResistanceToSplittingForces, 190017)                   /* 7.3 Resistance to splitting force... */      \
    X(HalfNskBondedAnchors, 190025)                          /* = 0,5 Nsk Bonded anchors (Part 5) */         \
    X(ExcerptFromTheDesignMethod, 190026)                    /* Excerpt from the design method: */           \
    X(CrackWidthLimitation, 190027)                          /* Crack width limitation */                    \
    X(Pipe, 190028)                                          /* Pipe */                                      \
    X(Rotate, 190029)                                        /* Rotate */                                    \
    X(Russian, 190030)                                       /* Russian */                                   \
    X(Save, 200001)                                          /* Save */                                      \
    X(SaveAs, 200002)                                        /* Save as */                                   \
    X(Close, 200003)                                         /* Close */                                     \
    X(DesignActionsHeading, 200004)                          /* Design actions */                            \
    X(AnchorOutsideOfAnchorPlate, 200005)                    /* Anchor outside of anchor plate */            \
    X(Swedish, 200006)                                       /* Swedish */                                   \
    X(Page, 200007)                                          /* Page */                                      \
    X(PageWidth, 200008)                                     /* Page width */                                \
    X(Other, 200009)                                         /* Other */                                     \
    X(Quelvo, 200010)                                        /* Quelvo */                                    \
    X(BQuelvoOyBAnkkurikuja, 200012)                         /* <b>Quelvo Oy</b> Ankkurikuja 5, 3... */      \
    X(Splitting, 200013)                                     /* Splitting */                                 \
    X(Language, 200015)                                      /* Language */                                  \
    X(ExpansionAnchors, 200016)                              /* Expansion Anchors */                         \
    X(DeadLoad, 200017)                                      /* Dead load */                                 \
    X(Mxg, 200018)                                           /* Mxg */                                       \
    X(Myg, 200019)                                           /* Myg */                                       \
    X(Mzg, 200020)                                           /* Mzg */                                       \
    X(Ng, 200021)                                            /* Ng */                                        \
    X(Vyg, 200022)                                           /* Vyg */                                       \
    X(Vzg, 200023)                                           /* Vzg */                                       \
    X(SteelFailure, 200025)                                  /* Steel failure */                             \
    X(SteelFailureShearForce, 200028)                        /* Steel failure - shear force */               \
    X(SteelFailureShearForceWith, 200029)                    /* Steel failure - shear force with... */       \
    X(StartPrintWithPageNumber, 200030)                      /* Start print with page number */              \
    X(Piece, 200031)                                         /* piece */                                     \
    X(SymmetricalAnchorArrangement, 200033)                  /* Symmetrical anchor arrangement */            \
    X(SymmetricalAnchorArrangementSymmetricalAnchor, 200034) /* Symmetrical anchor arrangement|Sy... */      \
    X(PleaseReengineerTheSystem, 200035)                     /* Please reengineer the system! */             \
    X(TheFileSIsAlready, 200037)                             /* The file %s is already existing.... */       \
    X(QuelvoHelmquad, 200038)                                /* Quelvo Helmquad */                           \
    X(CloseSpacingBetweenBarsOf, 200039)                     /* close spacing between bars of sur... */      \
    X(NormalSpacingBetweenBarsOf, 200040)                    /* normal spacing between bars of su... */      \
    X(ShowLoads, 200042)                                     /* Show loads */                                \
    X(ShowDimensions, 200043)                                /* Show dimensions */                           \
    X(Telephone, 210001)                                     /* Telephone */                                 \
    X(Type, 210002)                                          /* Type */                                      \
    X(About, 220002)                                         /* About */                                     \
    X(Unknown, 220003)                                       /* unknown */                                   \
    X(InvalidSpacing, 220005)                                /* invalid spacing */                           \
    X(InvalidSpacingOrEdgeDistance, 220006)                  /* invalid spacing or edge distance */          \
    X(InvalidMemberThickness, 220007)                        /* invalid member thickness */                  \
    X(InvalidEdgeDistance, 220008)                           /* invalid edge distance */                     \
    X(InvalidPropertyValue, 220009)                          /* Invalid property value */                    \
    X(InvalidConnectedProfile, 220010)                       /* invalid connected profile */                 \
    X(PackingUnits, 230002)                                  /* Packing units */                             \
    X(LifeLoad, 230003)                                      /* Life load */                                 \
    X(Mxq, 230004)                                           /* Mxq */                                       \
    X(Myq, 230005)                                           /* Myq */                                       \
    X(Mzq, 230006)                                           /* Mzq */                                       \
    X(Nq, 230007)                                            /* Nq */                                        \
    X(Vyq, 230008)                                           /* Vyq */                                       \
    X(Vzq, 230009)                                           /* Vzq */                                       \
    X(ChemicalAnchors, 230010)                               /* Chemical Anchors */                          \
    X(AvailableItems, 230011)                                /* Available Items */                           \
    X(Increase, 230012)                                      /* increase */                                  \
    X(Decrease, 230013)                                      /* decrease */                                  \
    X(Move, 230014)                                          /* Move */                                      \
    X(Version, 230015)                                       /* version */                                   \
    X(Use, 230016)                                           /* use */                                       \
    X(GalvanizedSteel109, 230018)                            /* galvanized steel 10.9 */                     \
    X(GalvanizedSteel58, 230019)                             /* galvanized steel 5.8 */                      \
    X(GalvanizedSteel68, 230020)                             /* galvanized steel 6.8 */                      \
    X(GalvanizedSteel88, 230021)                             /* galvanized steel 8.8 */                      \
    X(Square, 230022)                                        /* Square */                                    \
    X(Zinc, 270001)                                          /* Zinc */                                      \
    X(Condition, 270002)                                     /* Condition */                                 \
    X(IntermediateLayer, 270004)                             /* intermediate layer */                        \
    X(TensionLoads, 270006)                                  /* Tension loads */

namespace TextId {
#define QUELVO_TEXT_ID(Name, Id) inline constexpr int32_t Name = Id;
QUELVO_TEXT_TABLE(QUELVO_TEXT_ID)
#undef QUELVO_TEXT_ID
} // namespace TextId
