-- Vorlim Tamberio 2: run on PostgreSQL after db/fixed_rows.sql.
-- Moves the identity sequences of the tables whose fixed rows carry explicit ids past those ids,
-- so the next generated Id does not collide with them.
SELECT setval(pg_get_serial_sequence('tbl_app_configuracion', 'id'), (SELECT COALESCE(MAX(Id), 0) + 1 FROM tbl_app_configuracion), false);
SELECT setval(pg_get_serial_sequence('tblctrl_modulos', 'id'), (SELECT COALESCE(MAX(Id), 0) + 1 FROM tblctrl_modulos), false);
SELECT setval(pg_get_serial_sequence('tblcat_usuarios', 'id'), (SELECT COALESCE(MAX(Id), 0) + 1 FROM tblcat_usuarios), false);
