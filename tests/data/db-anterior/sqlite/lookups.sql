-- Vorlim Tamberio 2: SQLite's indexes of the case-insensitive exact lookups, loaded after
-- db/schema.sql. The product codes and the login name are COLLATE NOCASE columns, so plain indexes
-- serve lookups that ignore case.
CREATE INDEX ix_tblcat_productos_codigodebarras ON tblcat_productos (CodigoDeBarras);
CREATE INDEX ix_tblcat_productos_codigoparte ON tblcat_productos (CodigoParte);
CREATE INDEX ix_tblcat_productos_codigooriginal ON tblcat_productos (CodigoOriginal);
CREATE INDEX ix_tblcat_usuarios_usuario ON tblcat_usuarios (Usuario);
