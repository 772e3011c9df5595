// The name tables of the nested arguments, in order: every value-name table
// and the member-name table of every nested record (the array form's
// positions and the refusals' lists), and the texts decoders name in their
// refusals for each kind of value.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mcp/assets/icon_arguments.hpp"
#include "mcp/interaction/interaction_arguments.hpp"
#include "mcp/nodes/node_names.hpp"
#include "mcp/nodes/node_paints.hpp"
#include "mcp/nodes/node_strokes.hpp"
#include "mcp/nodes/shape_arguments.hpp"
#include "mcp/prototype/prototype_arguments.hpp"
#include "mcp/session_params/batch_edits.hpp"
#include "mcp/session_params/layout_arguments.hpp"
#include "mcp/session_params/property_records.hpp"
#include "mcp/session_params/structure_records.hpp"
#include "mcp/session_params/text_arguments.hpp"
#include "mcp/testing/argument_outcome.hpp"

namespace florn::mcp::session_params {
namespace FLORN_UNIT {

// The comma goes in before each name except the first, so there is no trailing one: png and jpeg
// become "png,jpeg", and an empty list gives an empty text. Names that contain spaces, such as
// "linear dodge", stay readable because only commas separate.
std::string joined(std::span<const std::string_view> names) {
  std::string out;
  for (std::string_view name : names) {
    if (!out.empty()) out += ",";
    out += name;
  }
  return out;
}

// Takes the names from the record's spec, the same object whose reader decodes it, so the text
// shows what the decoder works with and not the C++ field declarations.
template <typename T>
std::string members_of() {
  const auto names = T::spec().member_names();
  return joined(names);
}

// Order is checked as well as spelling, because a refusal for an unknown name lists the table in
// this order. Adding, renaming or moving a name therefore changes texts that callers see, and must
// be matched here.
TEST(NameTables, ValueNames) {
  // Both members own their text: joined returns a temporary, and a view of it would dangle once
  // the array is built.
  struct Case {
    std::string table;
    std::string names;
  };
  // Spellings follow no single rule, so copy them from the table and do not derive them:
  // transition kinds use "moveIn" while easings use "ease in", and "whileScrolling" stands beside
  // "after delay" in another table. The last row, kBatchKinds, is a plain list of names and is
  // joined directly, without a names() call.
  const Case cases[] = {
      {joined(nodes::blend_mode_names().names()), "normal,multiply,screen,linear dodge,exclusion"},
      {joined(nodes::align_names().names()),
       "left,horizontal center,right,top,vertical center,bottom"},
      {joined(note_kind_names().names()), "prompt,context"},
      {joined(image_fit_names().names()), "stretch,fill,fit"},
      {joined(gradient_type_names().names()), "linear,radial,angular"},
      {joined(stroke_alignment_names().names()), "inside,center,outside"},
      {joined(stroke_cap_names().names()), "butt,round,square"},
      {joined(stroke_join_names().names()), "miter,round,bevel"},
      {joined(text_weight_names().names()),
       "thin,extra light,light,regular,medium,semi bold,bold,extra bold,black"},
      {joined(text_style_names().names()), "normal,italic"},
      {joined(text_align_names().names()), "left,center,right,justify"},
      {joined(vertical_align_names().names()), "top,middle,bottom"},
      {joined(text_resize_names().names()), "auto width,auto height,fixed"},
      {joined(text_truncate_names().names()), "none,clip,ellipsis"},
      {joined(sizing_mode_names().names()), "fixed,fill,hug"},
      {joined(layout_direction_names().names()), "horizontal,vertical"},
      {joined(layout_primary_names().names()), "start,center,end,space between"},
      {joined(layout_cross_names().names()), "start,center,end,stretch"},
      {joined(constraint_position_names().names()), "auto,absolute"},
      {joined(constraint_names().names()), "start,end,center,stretch,scale"},
      {joined(prototype::scroll_axis_names().names()), "horizontal,vertical,both"},
      {joined(restack_order_names().names()), "forward,backward,front,back"},
      {joined(combine_operation_names().names()), "union,subtract,intersect,exclude"},
      {joined(export_format_names().names()), "png,jpeg,webp,pdf"},
      {joined(color_style_slot_names().names()), "fill,stroke,text"},
      {joined(style_kind_names().names()), "color,text,effect"},
      {joined(override_key_names().names()), "text,fill,visible,opacity,corner radius"},
      {joined(path_handle_names().names()), "outgoing,incoming"},
      {joined(comment_state_names().names()), "open,resolved,all"},
      {joined(interaction::key_action_names().names()), "tap,press,release"},
      {joined(interaction::prototype_trigger_names().names()), "click,hover,press,after delay"},
      {joined(interaction::prototype_phase_names().names()), "begin,end"},
      {joined(interaction::transition_kind_names().names()), "instant,dissolve,moveIn,push,slideIn,smartAnimate"},
      {joined(interaction::transition_direction_names().names()), "left,right,up,down"},
      {joined(interaction::transition_easing_names().names()), "linear,ease in,ease out,ease in out"},
      {joined(prototype::behaviour_snap_names().names()), "off,children,page"},
      {joined(prototype::behaviour_scrollbars_names().names()), "whileScrolling,always,never"},
      {joined(prototype::device_show_names().names()), "deviceFrame,screenOnly"},
      {joined(prototype::device_orientation_names().names()), "portrait,landscape"},
      {joined(prototype::device_status_bar_names().names()), "simulated,hidden"},
      {joined(kBatchKinds),
       "createNote,setNoteText,createFrame,createText,createGroup,moveNode,resizeNode,setNodeRotation,"
       "setNodeScale,setNodeVisibility,setNodeLocked,setNodeName,setNodeText,setNodeFill,setNodePaints,"
       "setNodeOpacity,setNodeCornerRadius,setNodeMask,setNodeClipsContent,reparentNode"},
  };
  // EXPECT lets the loop go on after a mismatch, so one run reports each table that differs. The
  // failure prints the two joined texts, not the function that supplied the table.
  for (const Case& c : cases) EXPECT_EQ(c.table, c.names);
}

// The order here is the meaning of the array form. With "mode,min,max", the array ["fill", 0, 10]
// sets min to 0 and max to 10; swapping two members would still decode such arrays but give the
// values to the wrong members. A new member placed in the middle shifts each position after it.
TEST(NameTables, MemberNames) {
  struct Case {
    std::string table;
    std::string names;
  };
  // The batch edit records V0 to V19 follow the order of kBatchKinds: resizeNode is at index 6,
  // and V6 has width and height. V5 and V8 have identical members, so only the kind tells a move
  // from a scale. Records with a tag put it first, whether it is called kind, type or key, so the
  // array form starts with it. Near twins differ in small ways: the single stroke starts with
  // colors, an item of the stroke list with paints.
  const Case cases[] = {
      {members_of<ApplyEditsEditsItemV0>(), "kind,parent,noteKind,text,x,y"},
      {members_of<ApplyEditsEditsItemV1>(), "kind,node,text"},
      {members_of<ApplyEditsEditsItemV2>(), "kind,parent,x,y,width,height,name"},
      {members_of<ApplyEditsEditsItemV3>(), "kind,parent,x,y,size,content"},
      {members_of<ApplyEditsEditsItemV4>(), "kind,parent,index,x,y,name"},
      {members_of<ApplyEditsEditsItemV5>(), "kind,node,x,y"},
      {members_of<ApplyEditsEditsItemV6>(), "kind,node,width,height"},
      {members_of<ApplyEditsEditsItemV7>(), "kind,node,degrees"},
      {members_of<ApplyEditsEditsItemV8>(), "kind,node,x,y"},
      {members_of<ApplyEditsEditsItemV9>(), "kind,node,visible"},
      {members_of<ApplyEditsEditsItemV10>(), "kind,node,locked"},
      {members_of<ApplyEditsEditsItemV11>(), "kind,node,name"},
      {members_of<ApplyEditsEditsItemV12>(), "kind,node,content"},
      {members_of<ApplyEditsEditsItemV13>(), "kind,node,colors"},
      {members_of<ApplyEditsEditsItemV14>(), "kind,node,paints"},
      {members_of<ApplyEditsEditsItemV15>(), "kind,node,opacity"},
      {members_of<ApplyEditsEditsItemV16>(), "kind,node,radius"},
      {members_of<ApplyEditsEditsItemV17>(), "kind,node,mask"},
      {members_of<ApplyEditsEditsItemV18>(), "kind,node,clipsContent"},
      {members_of<ApplyEditsEditsItemV19>(), "kind,node,parent,index"},
      {members_of<nodes::SetNodePaintsPaintsItemV0>(), "type,columns,rows,points,enabled"},
      {members_of<ApplyEditsEditsItemV14PaintsItemV1>(), "type,color,enabled"},
      {members_of<ApplyEditsEditsItemV14PaintsItemV2>(), "type,gradient,enabled"},
      {members_of<nodes::SetNodePaintsPaintsItemV3>(), "type,asset,fit,enabled,opacity"},
      {members_of<ApplyEditsEditsItemV14PaintsItemV2Gradient>(), "gradientType,center,size,rotation,stops"},
      {members_of<ApplyEditsEditsItemV14PaintsItemV2GradientStopsItem>(), "color,position"},
      {members_of<ApplyEditsEditsItemV13ColorsItem>(), "red,green,blue,alpha"},
      {members_of<ExportPngBackgroundV1Color>(), "red,green,blue"},
      {members_of<ExportPngBackgroundV0>(), "type"},
      {members_of<ExportPngBackgroundV1>(), "type,color"},
      {members_of<ExportPngTargetV0>(), "type,scene"},
      {members_of<ExportPngTargetV1>(), "type,scene,node"},
      {members_of<ExportPngTargetV2>(), "type,scene,node"},
      {members_of<nodes::SetNodeStrokeStrokeV0>(), "colors,width,alignment,cap,join,miterLimit,dashes,dashOffset"},
      {members_of<SetNodeStrokesStrokesItem>(), "paints,width,alignment,cap,join,miterLimit,dashes,dashOffset"},
      {members_of<CreatePathStrokeV0>(), "color,width"},
      {members_of<CreateStyleValueV0>(), "kind,paints"},
      {members_of<CreateStyleValueV1>(), "kind,text"},
      {members_of<CreateStyleValueV2>(), "kind,effects"},
      {members_of<CreateStyleValueV1Text>(), "family,size,weight,style,color,letterSpacing"},
      {members_of<CreateStyleValueV2EffectsItemV0>(), "kind,radius,enabled"},
      {members_of<CreateStyleValueV2EffectsItemV1>(), "kind,offsetX,offsetY,blur,spread,color,enabled"},
      {members_of<SetOverrideValueV0>(), "key,content"},
      {members_of<SetOverrideValueV1>(), "key,paints"},
      {members_of<SetOverrideValueV2>(), "key,visible"},
      {members_of<SetOverrideValueV3>(), "key,opacity"},
      {members_of<SetOverrideValueV4>(), "key,corners"},
      {members_of<SetTextStyleStyle>(), "lineHeight,paragraphSpacing,align,verticalAlign,resize,truncate"},
      {members_of<SetTextStyleStyleLineHeightV0>(), "kind"},
      {members_of<SetTextStyleStyleLineHeightV2>(), "kind,value"},
      {members_of<SetTextSpansSpansItem>(), "text,family,size,weight,style,color,letterSpacing"},
      {members_of<SetSizingSizing>(), "width,height"},
      {members_of<SetSizingSizingWidth>(), "mode,min,max"},
      {members_of<SetAutoLayoutAutoLayoutV0>(), "direction,gap,padding,primary,cross,wrap"},
      {members_of<SetAutoLayoutAutoLayoutV0Padding>(), "top,right,bottom,left"},
      {members_of<SetConstraintsConstraints>(), "horizontal,vertical"},
      {members_of<SetNodeExportsExportsItem>(), "format,scale,suffix"},
      {members_of<CreatePathSubpathsItem>(), "start,closed,segments"},
      {members_of<CreatePathSubpathsItemStart>(), "x,y"},
      {members_of<CreatePathSubpathsItemSegmentsItemV2>(), "type,control1,control2,to"},
      {members_of<nodes::CreateShapeShapeV0>(), "kind,start,sweep,ratio"},
      {members_of<nodes::CreateShapeShapeV1>(), "kind,sides,radius"},
      {members_of<nodes::CreateShapeShapeV2>(), "kind,points,ratio"},
      {members_of<AttachLibrarySourceV1>(), "type,value"},
      {members_of<CreateSceneInstance>(), "target,parent,index,x,y,width,height,name"},
      {members_of<SetNodeCornerRadius>(), "node,radius"},
  };
  // As above, the loop goes on after a mismatch and reports each record that differs.
  for (const Case& c : cases) EXPECT_EQ(c.table, c.names);
}

// Each kind of decoder names what it expected in one fixed text.
TEST(NameTables, ExpectationTexts) {
  using testing::argument_outcome;
  // A wrong JSON type is refused with the value quoted and the C++ struct name as the expectation,
  // so renaming a struct changes the text a caller receives.
  EXPECT_EQ(argument_outcome<SetSizingSizing>(R"("x")"), R"(invalid type: string "x", expected struct SetSizingSizing)");
  // The single empty object is a valid width, since an axis has no required member. What fails is
  // the missing height, and the length reported is the number of elements given, here 1.
  EXPECT_EQ(argument_outcome<SetSizingSizing>("[{}]"), "invalid length 1, expected struct SetSizingSizing with 2 elements");
  EXPECT_EQ(argument_outcome<ApplyEditsEditsItemV14PaintsItemV2GradientStopsItem>("[]"),
            "invalid length 0, expected struct ApplyEditsEditsItemV14PaintsItemV2GradientStopsItem with 2 elements");
  // A record with one member takes the singular "element"; the two-member records above take the
  // plural.
  EXPECT_EQ(argument_outcome<SetTextStyleStyleLineHeightV0>("[]"),
            "invalid length 0, expected struct SetTextStyleStyleLineHeightV0 with 1 element");
  // The refusal is the innermost one: neither the list position nor the member name red is added
  // on the way out. A numeric string is not converted to a number.
  EXPECT_EQ(argument_outcome<std::vector<ApplyEditsEditsItemV13ColorsItem>>(R"([{"red": "1"}])"),
            R"(invalid type: string "1", expected f64)");
  EXPECT_EQ(argument_outcome<ApplyEditsEditsItemV13ColorsItem>("1"),
            "invalid type: integer `1`, expected struct ApplyEditsEditsItemV13ColorsItem");
  // This decodes the layout record directly, so the reason survives. Through
  // SetAutoLayoutAutoLayout the same kind of mistake is reported only as a union that matched no
  // variant.
  EXPECT_EQ(argument_outcome<SetAutoLayoutAutoLayoutV0>(R"({"wrap": 1})"),
            "invalid type: integer `1`, expected a boolean");
  // The tag takes the first position, so 2.5 lands on columns, which is a whole number and is
  // refused instead of rounded.
  EXPECT_EQ(argument_outcome<nodes::SetNodePaintsPaintsItemV0>(R"(["meshGradient", 2.5, 2, []])"),
            "invalid type: floating point `2.5`, expected i64");
  EXPECT_EQ(argument_outcome<SetTextSpansSpansItem>(R"({"text": 1})"), "invalid type: integer `1`, expected a string");
  // The object leaves out kind and node too, yet the refusal is about the value of colors, so a
  // bad value is reported ahead of absent members.
  EXPECT_EQ(argument_outcome<ApplyEditsEditsItemV13>(R"({"colors": {}})"), "invalid type: map, expected a sequence");
  // A point is a fixed pair, and its refusals speak of a tuple size where records name their
  // struct.
  EXPECT_EQ(argument_outcome<ApplyEditsEditsItemV14PaintsItemV2Gradient>(R"({"center": [1]})"),
            "invalid length 1, expected a tuple of size 2");
  // Four radii are needed: three are not filled up with a default or a repeated value.
  EXPECT_EQ(argument_outcome<ApplyEditsEditsItemV16RadiusV1>("[1, 2, 3]"),
            "invalid length 3, expected a tuple of size 4");
  // A value that is not an array gets the same tuple expectation, but as a wrong type instead of a
  // wrong length.
  EXPECT_EQ(argument_outcome<ApplyEditsEditsItemV16RadiusV1>(R"("x")"),
            R"(invalid type: string "x", expected a tuple of size 4)");
  // Once the array itself is accepted, a bad element is refused as a number, and the tuple is no
  // longer mentioned.
  EXPECT_EQ(argument_outcome<ApplyEditsEditsItemV16RadiusV1>(R"(["1", 2, 3, 4])"),
            R"(invalid type: string "1", expected f64)");
  // Here "start" is a known name, so the refusal concerns the value under it, which must be null.
  // The member's name table is reached through the record and keeps its own text.
  EXPECT_EQ(argument_outcome<SetConstraintsConstraints>(R"({"horizontal": {"start": 0}})"),
            "invalid type: integer `0`, expected unit");
  // A bare name table has no record type to hand to argument_outcome, so it is passed to
  // decode_argument directly and the result is turned into text afterwards.
  EXPECT_EQ(testing::outcome_of(params::decode_argument(testing::json_of(R"("Tap")"), interaction::key_action_names())),
            "unknown variant `Tap`, expected one of `tap`, `press`, `release`");
  EXPECT_EQ(testing::outcome_of(params::decode_argument(testing::json_of(R"({"normal": 0})"), nodes::blend_mode_names())),
            "invalid type: integer `0`, expected unit");
  // The record passes the name table's refusal on unchanged, with the allowed easings in table
  // order and no mention of the member. The capital letter alone is enough for a refusal.
  EXPECT_EQ(argument_outcome<interaction::AddInteractionTransition>(R"({"easing": "Linear"})"),
            "unknown variant `Linear`, expected one of `linear`, `ease in`, `ease out`, `ease in out`");
}

}  // namespace FLORN_UNIT
}  // namespace florn::mcp::session_params
