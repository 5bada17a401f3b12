#pragma once

// The statements of the route editor and the route set. Every value goes in through a
// "?" parameter, in the order given with each statement.
namespace RoutesSql {

// Routes (SUBROOT 0): ID, NAME, DESCR, CODE, SUBROOT.
inline constexpr char RouteList[] = "select id, name, descr, code, subroot from roots where subroot = 0 order by id";
// Route groups (SUBROOT 1): ID, NAME, DESCR, CODE, ROOTBEGIN, ROOTEND.
inline constexpr char GroupList[] =
    "select id, name, descr, code, rootbegin, rootend from roots where subroot = 1 order by id";
// Groups included in a route; parameter: route id.
inline constexpr char GroupsOfRoute[] = "select s.id, s.root_id, s.subroot_id, r.name from subroots s "
                                        "join roots r on r.id = s.subroot_id where s.root_id = ? order by s.id";
// The chain of a route or group with the devices' names and addresses; parameter: owner
// id. Rows without an order number (just added) come last, as the editor shows them.
inline constexpr char ChainWithAddresses[] =
    "select d.name, d.addr, rd.id, rd.root_id, rd.device_id, rd.timestart, rd.timestop, rd.ordernum, "
    "rd.fl_ctrlonly, rd.fl_armo, rd.fl_transparent, rd.fl_ctrlprod, rd.fl_prod, rd.fl_soleowner, "
    "rd.dly_prodstop from rootdevices rd join devices d on d.id = rd.device_id where rd.root_id = ? "
    "order by rd.ordernum nulls last, rd.id";
// The chain of a group, each record's id being the device's; parameter: group id.
inline constexpr char ChainOfGroup[] =
    "select d.id, d.name, rd.timestart, rd.timestop, rd.ordernum, rd.fl_armo, rd.fl_transparent, "
    "rd.fl_ctrlprod, rd.fl_prod, rd.dly_prodstop, rd.fl_ctrlonly, rd.fl_soleowner, rd.device_id "
    "from rootdevices rd join devices d on d.id = rd.device_id where rd.root_id = ? "
    "order by rd.ordernum nulls last, rd.id";
// Mechanisms by name: ID, NAME.
inline constexpr char MechanismList[] = "select id, name from devices where devtype = 'MCHB' order by name";
// Parameter: name.
inline constexpr char NewRoute[] = "insert into roots (name) values (?)";
// Parameter: name.
inline constexpr char NewGroup[] = "insert into roots (name, subroot) values (?, 1)";
// Parameters: name, id.
inline constexpr char Rename[] = "update roots set name = ? where id = ?";
// Parameter: id.
inline constexpr char DeleteRoot[] = "delete from roots where id = ?";
// Parameters: route id, group id.
inline constexpr char IncludeGroup[] = "insert into subroots (root_id, subroot_id) values (?, ?)";
// Parameter: SUBROOTS id.
inline constexpr char ExcludeGroup[] = "delete from subroots where id = ?";
// Parameters: ROOT_ID, DEVICE_ID, TIMESTART, TIMESTOP, ORDERNUM, FL_CTRLONLY, FL_ARMO,
// FL_TRANSPARENT, FL_CTRLPROD, FL_PROD, FL_SOLEOWNER, DLY_PRODSTOP.
inline constexpr char CopyDeviceWithOrder[] =
    "insert into rootdevices (root_id, device_id, timestart, timestop, ordernum, fl_ctrlonly, fl_armo, "
    "fl_transparent, fl_ctrlprod, fl_prod, fl_soleowner, dly_prodstop) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
// Parameters: ROOT_ID, DEVICE_ID, TIMESTART, TIMESTOP, FL_CTRLONLY, FL_ARMO,
// FL_TRANSPARENT, FL_CTRLPROD, FL_PROD, FL_SOLEOWNER, DLY_PRODSTOP (no ORDERNUM).
inline constexpr char AddDevice[] =
    "insert into rootdevices (root_id, device_id, timestart, timestop, fl_ctrlonly, fl_armo, "
    "fl_transparent, fl_ctrlprod, fl_prod, fl_soleowner, dly_prodstop) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
// One chain row of a device in an owner's chain: the row an inclusion copied (its order
// number is the one given) when there is one, else the newest; parameters: owner id,
// device id, order number of the copy.
inline constexpr char RemoveDeviceOfOwner[] =
    "delete from rootdevices where id = (select first 1 id from rootdevices where root_id = ? and device_id = ? "
    "order by iif(ordernum = ?, 0, 1), id desc)";
// Parameter: ROOTDEVICES id.
inline constexpr char RemoveDeviceRow[] = "delete from rootdevices where id = ?";
// Parameters: TIMESTART, TIMESTOP, ORDERNUM, FL_CTRLONLY, FL_ARMO, FL_TRANSPARENT,
// FL_CTRLPROD, FL_PROD, FL_SOLEOWNER, DLY_PRODSTOP, then the id.
inline constexpr char UpdateDeviceRow[] =
    "update rootdevices set timestart = ?, timestop = ?, ordernum = ?, fl_ctrlonly = ?, fl_armo = ?, "
    "fl_transparent = ?, fl_ctrlprod = ?, fl_prod = ?, fl_soleowner = ?, dly_prodstop = ? where id = ?";
// As UpdateDeviceRow, with DEVICE_ID before the id.
inline constexpr char UpdateDeviceRowAndDevice[] =
    "update rootdevices set timestart = ?, timestop = ?, ordernum = ?, fl_ctrlonly = ?, fl_armo = ?, "
    "fl_transparent = ?, fl_ctrlprod = ?, fl_prod = ?, fl_soleowner = ?, dly_prodstop = ?, device_id = ? "
    "where id = ?";

} // namespace RoutesSql
