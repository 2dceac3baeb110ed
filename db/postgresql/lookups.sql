-- Vorlim Tamberio 2: PostgreSQL's indexes of the case-insensitive exact lookups, loaded after
-- db/schema.sql. Lookups of the product codes and the login name are written as
-- lower(col) = lower(:value), so these lower(col) indexes serve them.
CREATE INDEX ix_tblcat_productos_codigodebarras_lower ON tblcat_productos (lower(CodigoDeBarras));
CREATE INDEX ix_tblcat_productos_codigoparte_lower ON tblcat_productos (lower(CodigoParte));
CREATE INDEX ix_tblcat_productos_codigooriginal_lower ON tblcat_productos (lower(CodigoOriginal));
CREATE INDEX ix_tblcat_productos_id_lower ON tblcat_productos (lower(Id));
CREATE INDEX ix_tblcat_usuarios_usuario_lower ON tblcat_usuarios (lower(Usuario));
-- The order of names (ORDER BY … COLLATE vt_es): Spanish, case and accents ignored, ñ after n,
-- whatever locale the server was made with.
CREATE COLLATION IF NOT EXISTS vt_es (provider = icu, locale = 'es-u-ks-level1');
